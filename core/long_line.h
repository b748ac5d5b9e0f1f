#pragma once
// A state-file line too long to hold whole, taken in pieces: only what the line rule needs of it
// is kept, whether it holds the words and its number, read as it goes in bounded memory.
#include <string>
#include <string_view>

#include "core/number_text.h"

namespace norvalume {

class LongLine {
 public:
  // The next bytes of the line as in the file, line ends excluded.
  void Add(std::string_view raw);

  struct Rule {
    bool progress = false;  // holds "prog", in any case
    bool cpuTime = false;   // holds "cpu"
    // A short text the line rule reads the same value from as from the whole line: "=" and the
    // number after the first "=", or the number at the line's start when there is none.
    std::string valueText;
  };
  // Ends the line.
  Rule Finish();

 private:
  void AddText(std::string_view text);

  std::string carry_;    // the text's last three characters: a word may go on in the next piece
  std::string pending_;  // bytes not yet converted: a character may go on in the next piece
  bool nonAscii_ = false;
  Rule rule_;
  bool sawEquals_ = false;
  NumberReader head_;   // the number at the line's start, while there is no "="
  NumberReader value_;  // the number after the first "="
};

}  // namespace norvalume
