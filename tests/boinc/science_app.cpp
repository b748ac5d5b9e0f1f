// A tiny science application for the tests' BOINC clients: it works for DURATION seconds,
// reporting its fraction done, and holds at STALL (a fraction) for ever when that is below 1;
// STALL "fail" ends it then with a failure (the client's compute error).
// Usage: science_app DURATION [STALL]
#include <boinc/boinc_api.h>

#include <chrono>
#include <cstdlib>
#include <string_view>
#include <thread>

int main(int argc, char** argv) {
  boinc_init();
  const double duration = argc > 1 ? std::atof(argv[1]) : 60.0;
  const bool fail = argc > 2 && std::string_view(argv[2]) == "fail";
  const double stall = argc > 2 && !fail ? std::atof(argv[2]) : 1.0;
  const auto start = std::chrono::steady_clock::now();
  for (;;) {
    const double elapsed =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    double fraction = duration > 0 ? elapsed / duration : 1.0;
    if (fraction >= stall) fraction = stall;
    if (fraction >= 1.0) break;
    boinc_fraction_done(fraction);
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
  }
  if (fail) boinc_finish(1);
  boinc_fraction_done(1.0);
  boinc_finish(0);
}
