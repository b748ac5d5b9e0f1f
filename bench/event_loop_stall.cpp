// How long the event loop waits while the gadget refreshes: a timer of 5 ms or less (each
// edition's own timer; Qt's coarse one may come sooner) notes the longest gap between its ticks,
// first during the gadget's own refresh (read off the window's thread), then during the same read
// made on the window's thread, for reference. Written against the platform
// interface, so both editions build it. Usage: event_loop_stall SETTINGS_FILE
// (the settings' FILE: a large state file, say 1 GB without a progress line).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>

#include "core/state_file.h"
#include "platform/platform.h"
#include "resources/resources.h"
#include "settings/settings.h"
#include "shell/gadget.h"
#include "system/file_system.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kTickMilliseconds = 5;

class Ticks final : public norvalume::platform::WindowEvents {
 public:
  Ticks(norvalume::platform::Platform& platform, norvalume::system::FileSystem& files,
        std::string settingsPath)
      : platform_(platform), files_(files), settingsPath_(std::move(settingsPath)) {}

  void OnTimer() override {
    const Clock::time_point now = Clock::now();
    if (ticks_++ > 0) {
      longest_ = std::max(longest_, std::chrono::duration<double, std::milli>(now - last_).count());
    }
    last_ = now;
    Step();
  }

 private:
  void Step() {
    if (ticks_ == 20) {  // settled: the gadget starts, and with it its first refresh
      longest_ = 0;
      gadget_ = std::make_unique<norvalume::shell::Gadget>(
          platform_, files_, std::string(norvalume::resources::kDefaultSkin),
          std::string(norvalume::resources::kProgramIcon));
      gadget_->Start(norvalume::NamedSettings(settingsPath_));
      started_ = last_ = Clock::now();  // start-up's own work is not the refresh's
    } else if (gadget_ && !gadget_->Refreshing() && !reported_) {
      const double took =
          std::chrono::duration<double, std::milli>(Clock::now() - started_).count();
      std::printf(
          "gadget's refresh: %.0f ms, %d ticks in it, the longest gap between two ticks %.2f ms\n",
          took, ticks_ - 21, longest_);
      reported_ = true;
      longest_ = 0;
      // The same read on the window's thread: the next tick waits for all of it.
      const Clock::time_point before = Clock::now();
      norvalume::ReadStateFile(gadget_->StatePath(), files_, {});
      inlineRead_ = std::chrono::duration<double, std::milli>(Clock::now() - before).count();
      last_ = before;  // the read counts as the next tick's lateness
      inline_ = true;
      return;
    } else if (inline_ && ++after_ == 3) {
      std::printf(
          "the same read on the window's thread: %.0f ms, the longest gap between two ticks %.2f "
          "ms\n",
          inlineRead_, longest_);
      gadget_->OnClosing();
      platform_.EndProgram(0);
    }
  }

  norvalume::platform::Platform& platform_;
  norvalume::system::FileSystem& files_;
  std::string settingsPath_;
  std::unique_ptr<norvalume::shell::Gadget> gadget_;
  Clock::time_point last_, started_;
  double longest_ = 0, inlineRead_ = 0;
  int ticks_ = 0, after_ = 0;
  bool reported_ = false, inline_ = false;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fputs("usage: event_loop_stall SETTINGS_FILE\n", stderr);
    return 2;
  }
  const std::string settings = argv[1];
  const auto platform = norvalume::platform::MakePlatform(argc, argv);
  const auto files = norvalume::system::MakeSystemFileSystem();
  Ticks ticks(*platform, *files, settings);
  norvalume::platform::WindowDesign design;
  design.width = design.height = 300;
  design.timerMilliseconds = kTickMilliseconds;
  const auto window = platform->MakeWindow(design, ticks);
  return platform->Run();
}
