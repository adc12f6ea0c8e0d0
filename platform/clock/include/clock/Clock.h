// The system's clock and the one wait every settle wait of the system goes through.
#pragma once

namespace twqz::clock {

// Waits `ms` milliseconds on the current clock back end (a negative or NaN wait is a zero wait).
void wait(double ms);
// Milliseconds since 1970 on the current clock back end.
double nowMs();

} // namespace twqz::clock
