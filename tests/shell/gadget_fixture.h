#pragma once
// A gadget on the fake platform, in a program folder of its own.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

#include "fake_platform.h"
#include "shell/gadget.h"
#include "temp_dir.h"

namespace norvalume::testing {

class GadgetTest : public ::testing::Test {
 protected:
  GadgetTest() : files(dir.Path()) { UseUtc(); }

  // Makes the gadget and starts it on a settings file with body (none when body is nullopt).
  void Start(std::optional<std::string> body) {
    if (body) dir.Write("Norvalume.ini", *body);
    platform.windows.clear();
    gadget = std::make_unique<shell::Gadget>(platform, files, "skin", "icon");
    window = platform.windows.front();
    platform.calls.clear();
    gadget->Start();
  }
  void WriteState(const std::string& content, long long modified = 946684800) {
    dir.Write("state.txt", content);
    SetModified(dir.Path("state.txt"), modified);  // 2000/01/01 00:00:00 UTC by default
  }
  bool Called(const std::string& call) const {
    return std::find(platform.calls.begin(), platform.calls.end(), call) != platform.calls.end();
  }
  std::ptrdiff_t Count(const std::string& call) const {
    return std::count(platform.calls.begin(), platform.calls.end(), call);
  }
  void Clear() { platform.calls.clear(); }

  TempDir dir;
  ProgramDirFileSystem files;
  FakePlatform platform;
  std::unique_ptr<shell::Gadget> gadget;
  FakeWindow* window = nullptr;
};

}  // namespace norvalume::testing
