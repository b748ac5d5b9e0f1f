// A Folding@home machine's stream from a hostile server: frames as they come, then each message
// through the state. Nothing crashes or grows past its bounds, and the units read from any state
// hold only values the gadget can show.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "sources/fah_state.h"
#include "sources/fah_units.h"
#include "sources/websocket.h"

namespace {

using namespace norvalume::sources;

void Check(const FahState& state) {
  if (!state.HasSnapshot()) return;
  if (state.Root().kind != JsonValue::Kind::kObject) std::abort();
  const Extent e = ExtentOf(state.Root());
  if (e.depth > kJsonDepth || e.longest > kLargestList) std::abort();
  for (const Task& t : FahTasks(state.Root(), "h", kFahPort)) {
    if (!(t.fractionDone >= 0 && t.fractionDone <= 1) || !std::isfinite(t.remainingSeconds) ||
        !std::isfinite(t.elapsedSeconds) || t.name.empty())
      std::abort();
    if (t.state == TaskState::kFailed && Succeeded(t.state)) std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
  FahState state;
  std::string why;
  if (data[0] & 1) {
    // A stream of frames, fed in pieces of the first byte's size.
    FrameReader reader;
    const std::size_t piece = 1 + (data[0] >> 1);
    for (std::size_t at = 0; at < bytes.size(); at += piece) {
      reader.Feed(bytes.substr(at, piece));
      while (std::optional<Message> m = reader.Next()) {
        if (m->payload.size() > kLargestMessage) std::abort();
        if (m->opcode == Opcode::kText) state.Apply(m->payload, why);
        Check(state);
      }
    }
  } else {
    // Messages one a line after a state of two units.
    state.Apply(R"({"info": {"mach_name": "m"}, "groups": {"": {"config": {"paused": false}}},
                    "units": [{"id": "a", "state": "RUN", "wu_progress": 0.5, "eta": "1h"},
                              {"id": "b", "state": "DONE", "result": "credited"}]})",
                why);
    std::string_view rest = bytes;
    while (!rest.empty()) {
      const std::size_t end = rest.find('\n');
      state.Apply(rest.substr(0, end), why);
      Check(state);
      if (end == std::string_view::npos) break;
      rest.remove_prefix(end + 1);
    }
  }
  FahSeconds(bytes.substr(0, 64));
  IsoUtcSeconds(bytes.substr(0, 40));
  return 0;
}
