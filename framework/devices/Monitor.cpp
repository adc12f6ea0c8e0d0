/*
 * Stores a monitor's identity and its own copy of a screen; null clears it.
 */
#include "vora/Monitor.h"

namespace vora {

Monitor::Monitor(std::string serial, std::string product) : serial_(std::move(serial)), product_(std::move(product)) {}

void Monitor::setScreen(const Screen* screen) { screen_.reset(screen ? new Screen(*screen) : nullptr); }

} // namespace vora
