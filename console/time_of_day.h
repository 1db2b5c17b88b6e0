// The wall clock, for backends: a run starts from the time of day and then counts on a
// steady clock, so that it never jumps (NTP, summer time) and runs on past midnight.
#pragma once

namespace console {

// Seconds since the last local midnight, with their fraction.
double timeOfDayNow();

}  // namespace console
