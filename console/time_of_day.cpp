/*
 * Splits one reading of the real-time clock into local hours, minutes and seconds, plus its
 * nanoseconds.
 */
#include "console/time_of_day.h"

#include <ctime>

namespace console {

double timeOfDayNow() {
  timespec real{};
  clock_gettime(CLOCK_REALTIME, &real);
  tm local{};
  localtime_r(&real.tv_sec, &local);
  return local.tm_hour * 3600.0 + local.tm_min * 60.0 + local.tm_sec + real.tv_nsec / 1e9;
}

}  // namespace console
