#pragma once

#include <cstdint>

namespace tunevale {

// Days since 30 December 1899 with the time of day as the fraction; the whole part is the
// "day number" that settings store.
using DateTime = double;

DateTime EncodeDateTime(int year, int month, int day, int hour, int minute, int second);
DateTime NowLocalDateTime();
int DayNumber(DateTime value);

}  // namespace tunevale
