/*
 * Converts a calendar date and clock time to a DateTime counted in days from 30 December 1899,
 * reads the local time as one, and cuts one down to its whole day number.
 */
#include "util/date_time.h"

#include <chrono>
#include <cmath>
#include <ctime>

namespace tunevale {

DateTime EncodeDateTime(int year, int month, int day, int hour, int minute, int second) {
  using namespace std::chrono;
  const sys_days date =
      year_month_day{std::chrono::year{year}, std::chrono::month{static_cast<unsigned>(month)},
                     std::chrono::day{static_cast<unsigned>(day)}};
  const sys_days epoch = 1899y / December / 30;
  // 1 January 1900 at 06:00 gives 2 days plus 21600 / 86400, that is 2.25.
  return static_cast<double>((date - epoch).count()) +
         (hour * 3600.0 + minute * 60.0 + second) / 86400.0;
}

DateTime NowLocalDateTime() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return EncodeDateTime(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour,
                        local.tm_min, local.tm_sec);
}

// floor, not a cast, so that a time before the epoch falls on the earlier day: -0.25 gives -1.
int DayNumber(DateTime value) { return static_cast<int>(std::floor(value)); }

}  // namespace tunevale
