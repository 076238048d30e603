// Packed DOS stamps to and from host times, through the local time zone.
#include "platform/dos/dos_time.h"

#include <ctime>

namespace dos {

Stamp stamp_of(long long unix_seconds) {
  time_t t = static_cast<time_t>(unix_seconds);
  struct tm tm;
  localtime_r(&t, &tm);
  // The field has seven bits, 0 to 127: 2024 packs as 44. Only the year is clamped; month and day
  // stay.
  int year = tm.tm_year + 1900 - 1980;
  if (year < 0) year = 0;
  if (year > 127) year = 127;
  Stamp s;
  s.date = static_cast<uint16_t>(year << 9 | (tm.tm_mon + 1) << 5 | tm.tm_mday);
  // Five bits cannot hold 59, so seconds are halved: 59 is stored as 29 and comes back as 58.
  s.time = static_cast<uint16_t>(tm.tm_hour << 11 | tm.tm_min << 5 | tm.tm_sec / 2);
  return s;
}

long long unix_seconds_of(const Stamp& stamp) {
  struct tm tm {};
  tm.tm_year = (stamp.date >> 9) + 80;
  tm.tm_mon = ((stamp.date >> 5) & 0x0F) - 1;
  tm.tm_mday = stamp.date & 0x1F;
  tm.tm_hour = stamp.time >> 11;
  tm.tm_min = (stamp.time >> 5) & 0x3F;
  tm.tm_sec = (stamp.time & 0x1F) * 2;
  // Negative makes mktime work out itself whether summer time applies.
  tm.tm_isdst = -1;
  return static_cast<long long>(mktime(&tm));
}

}  // namespace dos
