#pragma once
// What the gadget watches, behind one interface: the classic client's state file, or BOINC
// clients over their GUI RPC. A refresh asks the source once; a source may block (files, hosts),
// so the shell asks it off the window's thread and shows what it hands back.
#include <string>
#include <vector>

#include "core/state_file.h"
#include "core/status_texts.h"
#include "sources/watch_status.h"

namespace norvalume::sources {

// What the menu may ask of the clients watched: an hour's snooze of all computing or of the GPU
// alone, or computing again.
enum class HoldCommand { kSnooze, kSnoozeGpu, kResume };
inline constexpr int kSnoozeSeconds = 3600;

// Which of those the menu offers now.
struct HoldOffer {
  bool snooze = false;  // clients are watched that take commands (a password is known)
  bool gpu = false;     // one of them computes on a GPU
  bool resume = false;  // one of them is snoozed
};

// One refresh: what was found, and the texts the window, tip and command show for it.
struct Reading {
  WatchStatus status;
  StatusTexts texts;
  std::string summaryClass;  // running, suspended, idle, unreachable, unauthorized
  bool answered = false;     // the file was read, or at least one host answered
  StateFileFailure stateFileFailure = StateFileFailure::kNone;  // why the state file was not read
  HoldOffer holds;
};

class Source {
 public:
  virtual ~Source() = default;
  // Reads what is watched now. Called from one thread at a time.
  virtual Reading Read() = 0;
  // Asks every client watched to do command, side by side, each within a deadline; what did not,
  // one line a host ("rig-2:31416: the password is refused"). A file takes no command.
  virtual std::vector<std::string> Hold(HoldCommand /*command*/) { return {}; }
};

}  // namespace norvalume::sources
