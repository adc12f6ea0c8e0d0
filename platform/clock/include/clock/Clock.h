// The system's clock and the one wait every settle wait of the system goes through.
#pragma once

#include <functional>

namespace twqz::clock {

// Waits `ms` milliseconds on the current clock back end (a negative or NaN wait is a zero wait).
// While the process is stopping it returns at once.
void wait(double ms);
// Waits `ms` milliseconds in slices of at most `sliceMs`, asking `ended` before each: a wait that someone
// else may want over (a cancel) ends within one slice. True when the whole time went by.
bool waitUnless(double ms, const std::function<bool()>& ended, double sliceMs = 100);
// Milliseconds since 1970 on the current clock back end.
double nowMs();
// Milliseconds of a steady clock for deadlines: setting the time never moves it, and in virtual time the
// waits of this process do.
double monotonicMs();

// The process is stopping: waits under way end now, later ones return at once, and long work
// that asks stopping() gives up, until the matching endStop(). Calls nest.
void beginStop();
void endStop();
bool stopping();

} // namespace twqz::clock
