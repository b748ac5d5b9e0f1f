/*
 * Turns a wall-clock time into seconds since 1970-01-01 and back to move it, and formats the
 * result down to the minute.
 */
#include "core/date_time.h"

#include <chrono>

#include "core/number_text.h"

namespace norvalume {

LocalDateTime AddSeconds(const LocalDateTime& when, std::int64_t seconds) {
  using namespace std::chrono;
  constexpr std::int64_t kDay = 86'400;
  // The month must lie in 1 to 12 for this conversion to have a specified result.
  const sys_days date = year_month_day{year{when.year}, month{static_cast<unsigned>(when.month)},
                                       day{static_cast<unsigned>(when.day)}};
  const std::int64_t total = static_cast<std::int64_t>(date.time_since_epoch().count()) * kDay +
                             when.hour * 3600 + when.minute * 60 + when.second + seconds;
  std::int64_t dayCount = total / kDay;
  std::int64_t rest = total % kDay;
  // Division truncates toward zero, so times before 1970 need a borrow: a total of -1 gives day 0,
  // rest -1, which becomes day -1, rest 86399, or 1969-12-31 23:59:59.
  if (rest < 0) {
    rest += kDay;
    --dayCount;
  }
  const year_month_day ymd{sys_days{days{dayCount}}};
  return LocalDateTime{static_cast<int>(ymd.year()),
                       static_cast<int>(static_cast<unsigned>(ymd.month())),
                       static_cast<int>(static_cast<unsigned>(ymd.day())),
                       static_cast<int>(rest / 3600),
                       static_cast<int>(rest % 3600 / 60),
                       static_cast<int>(rest % 60)};
}

std::optional<std::string> FormatFinishTime(const LocalDateTime& when) {
  if (when.year < 100 || when.year > 9999) return std::nullopt;
  // Seconds are dropped, not rounded.
  return ZeroPadded(when.year, 4) + "/" + ZeroPadded(when.month, 2) + "/" +
         ZeroPadded(when.day, 2) + " " + ZeroPadded(when.hour, 2) + ":" +
         ZeroPadded(when.minute, 2);
}

}  // namespace norvalume
