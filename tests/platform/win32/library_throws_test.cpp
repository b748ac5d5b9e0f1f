// The shipped programs' own throws for the C++ library's failures: each arrives at a handler of
// std::exception with the library's text, as the window procedure's handler catches it. No test
// framework: one would bring the library's versions back.
#include <cstdio>
#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace {

int failures = 0;

void Expect(const char* what, const std::function<void()>& fails, const char* text) {
  try {
    fails();
    std::printf("FAIL %s: nothing thrown\n", what);
    ++failures;
  } catch (const std::exception& e) {
    const bool same = std::strstr(e.what(), text) != nullptr;
    std::printf("%s %s: %s\n", same ? "ok  " : "FAIL", what, e.what());
    failures += same ? 0 : 1;
  }
}

}  // namespace

int main() {
  std::vector<int> numbers(2);
  std::string text = "abc";
  volatile std::size_t far = 7;  // kept from the compiler, which would see the throw coming
  Expect(
      "a position past a vector's end", [&] { (void)numbers.at(far); },
      "vector::_M_range_check: __n (which is 7) >= this->size() (which is 2)");
  Expect(
      "a position past a string's end", [&] { (void)text.substr(far); },
      "basic_string::substr: __pos (which is 7) > this->size() (which is 3)");
  Expect(
      "a vector too large", [&] { numbers.reserve(std::numeric_limits<std::size_t>::max() / far); },
      "vector::reserve");
  Expect(
      "an empty function called", [] { std::function<void()>()(); }, "bad_function_call");
  return failures == 0 ? 0 : 1;
}
