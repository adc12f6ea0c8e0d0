/*
 * Forwards each StandbySignal call to one heap-allocated StandbySignalImplUnix, which the signal
 * owns and deletes in its destructor.
 */
#include "vora/StandbySignal.h"

#include "StandbySignalImplUnix.h"

namespace vora {

StandbySignal::StandbySignal(bool initial) : impl_(new StandbySignalImplUnix(initial)) {}
StandbySignal::~StandbySignal() { delete impl_; }
void StandbySignal::setState(bool state) { impl_->setState(state); }
bool StandbySignal::wait(unsigned long limitMs) { return impl_->wait(limitMs); }

} // namespace vora
