#include "sources/classic_source.h"

#include "core/state_file.h"

namespace norvalume::sources {

ClassicSource::ClassicSource(std::string statePath, platform::FileSystem& files)
    : statePath_(std::move(statePath)), files_(files) {}

Reading ClassicSource::Read() {
  unit_ = ReadStateFile(statePath_, files_, unit_);
  Reading reading;
  reading.texts = ComposeStatusTexts(unit_.progress, FinishTimeText(unit_, statePath_, files_));
  reading.answered = files_.IsOrdinaryFile(statePath_);
  Task task;
  task.name = statePath_;
  task.fractionDone = ProgressValue(unit_.progress);
  task.elapsedSeconds = unit_.cpuSeconds;
  task.state = task.fractionDone >= 1.0 ? TaskState::kFinished : TaskState::kRunning;
  reading.status.tasks.push_back(task);
  reading.summaryClass = reading.answered ? "running" : "unreachable";
  return reading;
}

}  // namespace norvalume::sources
