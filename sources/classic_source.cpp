/*
 * Hands each read the unit left by the one before, keeps what comes back, and shows that unit as
 * the reading's single task beside its composed texts.
 */
#include "sources/classic_source.h"

#include "core/state_file.h"

namespace norvalume::sources {

ClassicSource::ClassicSource(std::string statePath, system::FileSystem& files)
    : statePath_(std::move(statePath)), files_(files) {}

Reading ClassicSource::Read() {
  const StateFileReading read = ReadStateFileOnce(statePath_, files_, unit_);
  unit_ = read.unit;
  Reading reading;
  reading.texts = ComposeStatusTexts(unit_.progress, FinishTimeText(unit_, read.written));
  reading.answered = read.ordinaryFile;
  reading.stateFileFailure = read.failure;
  Task task;
  task.name = statePath_;
  task.fractionDone = ProgressValue(unit_.progress);
  task.elapsedSeconds = unit_.cpuSeconds;
  // Any fraction below 1.0, zero included, counts as running, whether or not the file was an
  // ordinary one; only answered tells that.
  task.state = task.fractionDone >= 1.0 ? TaskState::kFinished : TaskState::kRunning;
  task.unitsFollowOneAnother = true;
  reading.status.tasks.push_back(task);
  reading.summaryClass = reading.answered ? "running" : "unreachable";
  return reading;
}

}  // namespace norvalume::sources
