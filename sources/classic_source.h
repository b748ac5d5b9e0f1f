#pragma once
// The classic client's plain-text state file as a source: every text exactly as the state file
// and its finish estimate give them.
#include <memory>
#include <string>

#include "core/work_unit.h"
#include "sources/source.h"
#include "system/file_system.h"

namespace norvalume::sources {

class ClassicSource final : public Source {
 public:
  ClassicSource(std::string statePath, system::FileSystem& files);
  Reading Read() override;
  // What the last read left: a kind of line the file lacked keeps its value.
  const WorkUnit& Unit() const { return unit_; }

 private:
  std::string statePath_;
  system::FileSystem& files_;
  WorkUnit unit_;
};

}  // namespace norvalume::sources
