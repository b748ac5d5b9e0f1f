#pragma once
// The files of languages/, as the build wrote them into the program (language_files.cpp).
#include <cstddef>
#include <string_view>

namespace norvalume::language_files {

struct LanguageFile {
  std::string_view code;  // the file's name without ".txt"
  std::string_view text;
};

extern const LanguageFile kFiles[];
extern const std::size_t kFileCount;

}  // namespace norvalume::language_files
