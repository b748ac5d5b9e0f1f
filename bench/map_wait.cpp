// Starts a program and waits for the X server to map its first top-level window; prints the
// program's pid and the milliseconds from just before the start to the map, and leaves it
// running. Run it on a display without a window manager, where top-level windows are the root's
// children. The program's output goes to /dev/null. Usage: map_wait CLASS PROGRAM [ARGUMENT...]
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <ctime>

namespace {

int IgnoreErrors(Display*, XErrorEvent*) {
  return 0;  // a window gone before its class was read
}

double Milliseconds(const timespec& from, const timespec& to) {
  return (to.tv_sec - from.tv_sec) * 1e3 + (to.tv_nsec - from.tv_nsec) / 1e6;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fputs("usage: map_wait CLASS PROGRAM [ARGUMENT...]\n", stderr);
    return 2;
  }
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) {
    std::fputs("map_wait: no display\n", stderr);
    return 1;
  }
  XSetErrorHandler(IgnoreErrors);
  XSelectInput(display, DefaultRootWindow(display), SubstructureNotifyMask);
  XSync(display, False);
  timespec start{};
  clock_gettime(CLOCK_MONOTONIC, &start);
  const pid_t pid = fork();
  if (pid == 0) {
    // Not our output: whoever reads it would wait for the program to end.
    const int null = open("/dev/null", O_WRONLY);
    dup2(null, 1);
    dup2(null, 2);
    execvp(argv[2], argv + 2);
    _exit(127);
  }
  for (;;) {
    XEvent event;
    XNextEvent(display, &event);
    if (event.type != MapNotify || event.xmap.override_redirect) continue;
    XClassHint hint{};
    if (XGetClassHint(display, event.xmap.window, &hint) == 0) continue;
    const bool ours = hint.res_name != nullptr && std::strcmp(hint.res_name, argv[1]) == 0;
    XFree(hint.res_name);
    XFree(hint.res_class);
    if (ours) break;
  }
  timespec mapped{};
  clock_gettime(CLOCK_MONOTONIC, &mapped);
  std::printf("%d %.3f\n", static_cast<int>(pid), Milliseconds(start, mapped));
  return 0;
}
