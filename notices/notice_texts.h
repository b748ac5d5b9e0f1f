#pragma once
// What a notification says about a notice: a summary naming the event and its task (or host), and
// a body with the project, the host and what happened.
#include <cstdint>
#include <string>

#include "notices/event_rules.h"

namespace norvalume::notices {

struct NoticeText {
  std::string summary;
  std::string body;
};

// The texts of notice, said at now (seconds since 1970, UTC).
NoticeText ComposeNoticeText(const Notice& notice, std::int64_t now);

}  // namespace norvalume::notices
