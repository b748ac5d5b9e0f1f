#pragma once
// What a Folding@home client's state says of its work units, read as the tasks every source
// hands over, and of the machine.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "sources/json_value.h"
#include "sources/watch_status.h"

namespace norvalume::sources {

inline constexpr int kFahPort = 7396;

// The units of the state root, on the machine at host:port.
std::vector<Task> FahTasks(const JsonValue& root, const std::string& host, int port);
// The machine's own name (info.mach_name), or "".
std::string FahMachineName(const JsonValue& root);
// Whether the client holds its units: every group paused, or finishing (no new unit after the
// current one).
struct FahHold {
  bool paused = false;
  bool finishing = false;
};
FahHold FahHoldOf(const JsonValue& root);

// The seconds of a client's time text ("2m 57s", "10h 9m", "1d 2h 3m", "40.5s"); nullopt for one
// that is no time ("unknown", "").
std::optional<double> FahSeconds(std::string_view text);
// Seconds since 1970 of an ISO 8601 time in UTC ("2026-12-30T19:27:40Z", fractions allowed).
std::optional<std::int64_t> IsoUtcSeconds(std::string_view text);

}  // namespace norvalume::sources
