#pragma once
// norvalume-status --json: one line, one object, its top level what status bars' custom modules
// read (text, tooltip, percentage, class), then the finish and every task and host.
#include <string>

#include "sources/source.h"

namespace norvalume {

std::string ReadingAsJson(const sources::Reading& reading);

}  // namespace norvalume
