// What an exception nobody catches does: the program ends at once, as a Windows program that
// fails does. The C++ library's own handler would name the exception's type on a console the
// program does not have, and brings a demangler and printf with it (about 60 KB of the program).
// Linked into each program as an object of its own, so that it is found before the library's.
#include <cstdlib>

namespace __gnu_cxx {

void __verbose_terminate_handler() {
  std::abort();
}

}  // namespace __gnu_cxx
