// The C++ library's own failures (a container asked for more than it can hold, a position past a
// string's end, a thread that cannot start) throw through these. The library's versions build their
// exceptions' texts with a second string type kept for an old ABI, which brings about 60 KB into
// each program. These throw an exception of their own with the same text: every handler of ours
// catches std::exception and logs what(), and nothing catches the library's types by name. Linked
// into each program as an object of its own, so that it is found before the library's.
#include <cstdarg>
#include <cstddef>
#include <exception>
#include <new>
#include <typeinfo>

namespace {

class LibraryFailure final : public std::exception {
 public:
  explicit LibraryFailure(const char* what) noexcept { Append(what); }
  // The library's formats use %s, %zu and %% alone.
  LibraryFailure(const char* format, std::va_list arguments) noexcept {
    for (const char* at = format; *at != '\0' && length_ < kRoom; ++at) {
      if (at[0] == '%' && at[1] == 's') {
        Append(va_arg(arguments, const char*));
        ++at;
      } else if (at[0] == '%' && at[1] == 'z' && at[2] == 'u') {
        AppendNumber(va_arg(arguments, std::size_t));
        at += 2;
      } else if (at[0] == '%' && at[1] == '%') {
        Append("%");
        ++at;
      } else {
        text_[length_++] = *at;
      }
    }
    text_[length_] = '\0';
  }
  const char* what() const noexcept override { return text_; }

 private:
  static constexpr std::size_t kRoom = 255;

  void Append(const char* part) noexcept {
    while (part != nullptr && *part != '\0' && length_ < kRoom) text_[length_++] = *part++;
    text_[length_] = '\0';
  }
  void AppendNumber(std::size_t n) noexcept {
    char digits[24];
    char* start = digits + sizeof digits - 1;
    *start = '\0';
    do {
      *--start = static_cast<char>('0' + n % 10);
      n /= 10;
    } while (n != 0);
    Append(start);
  }

  char text_[kRoom + 1] = {};
  std::size_t length_ = 0;
};

}  // namespace

namespace std {

void __throw_bad_alloc() {
  throw bad_alloc();
}
void __throw_bad_array_new_length() {
  throw bad_array_new_length();
}
void __throw_bad_cast() {
  throw bad_cast();
}
void __throw_bad_typeid() {
  throw bad_typeid();
}
void __throw_bad_exception() {
  throw bad_exception();
}
void __throw_logic_error(const char* what) {
  throw LibraryFailure(what);
}
void __throw_domain_error(const char* what) {
  throw LibraryFailure(what);
}
void __throw_invalid_argument(const char* what) {
  throw LibraryFailure(what);
}
void __throw_length_error(const char* what) {
  throw LibraryFailure(what);
}
void __throw_out_of_range(const char* what) {
  throw LibraryFailure(what);
}
void __throw_out_of_range_fmt(const char* format, ...) {
  std::va_list arguments;
  va_start(arguments, format);
  const LibraryFailure failure(format, arguments);
  va_end(arguments);
  throw failure;
}
void __throw_runtime_error(const char* what) {
  throw LibraryFailure(what);
}
void __throw_range_error(const char* what) {
  throw LibraryFailure(what);
}
void __throw_overflow_error(const char* what) {
  throw LibraryFailure(what);
}
void __throw_underflow_error(const char* what) {
  throw LibraryFailure(what);
}
// A thread or lock the system refused (its error category would bring the same string type).
void __throw_system_error(int) {
  throw LibraryFailure("the system refused a thread or a lock");
}

}  // namespace std
