/*
 * Forwards Thread calls to a ThreadImplUnix that the object owns.
 */
#include "vora/Thread.h"

#include <pthread.h>

#include "ThreadImplUnix.h"
#include "vora/ThreadID.h"

namespace vora {

Thread::Thread() : impl_(new ThreadImplUnix) {}
Thread::~Thread() { delete impl_; }
bool Thread::begin(ThreadDelegateInterface* delegate) { return impl_->begin(delegate); }
bool Thread::end() { return impl_->end(); }
unsigned long Thread::getID() const { return impl_->getId(); }

// The same cast as in ThreadImplUnix::getId, so a worker can compare its own id with getID().
unsigned long GetCurrentThreadID() { return static_cast<unsigned long>(pthread_self()); }

} // namespace vora
