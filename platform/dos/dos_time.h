// DOS dates and times: the packed stamp that a file keeps, in local time.
#pragma once

#include <cstdint>

namespace dos {

/// Packed DOS stamp: date = (year-1980)<<9 | month<<5 | day; time = hour<<11 | min<<5 | sec/2.
struct Stamp {
  uint16_t date = 0;
  uint16_t time = 0;
};

/// Local time of a host time as a packed stamp (years before 1980 as 1980, after 2107 as
/// 2107), and back.
Stamp stamp_of(long long unix_seconds);
long long unix_seconds_of(const Stamp& stamp);

}  // namespace dos
