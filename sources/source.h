#pragma once
// What the gadget watches, behind one interface: the classic client's state file, or BOINC
// clients over their GUI RPC. A refresh asks the source once; a source may block (files, hosts),
// so the shell asks it off the window's thread and shows what it hands back.
#include <string>

#include "core/state_file.h"
#include "core/status_texts.h"
#include "sources/watch_status.h"

namespace norvalume::sources {

// One refresh: what was found, and the texts the window, tip and command show for it.
struct Reading {
  WatchStatus status;
  StatusTexts texts;
  std::string summaryClass;  // running, suspended, idle, unreachable, unauthorized
  bool answered = false;     // the file was read, or at least one host answered
  StateFileFailure stateFileFailure = StateFileFailure::kNone;  // why the state file was not read
};

class Source {
 public:
  virtual ~Source() = default;
  // Reads what is watched now. Called from one thread at a time.
  virtual Reading Read() = 0;
};

}  // namespace norvalume::sources
