/*
 * Passes named locking to an owned MutexImplUnix; construction waits while another object holds
 * the name.
 */
#include "vora/Mutex.h"

#include "MutexImplUnix.h"

namespace vora {

Mutex::Mutex(std::string name) : impl_(new MutexImplUnix) { impl_->lock(std::move(name)); }
Mutex::~Mutex() { delete impl_; }
bool Mutex::lock(std::string name) { return impl_->lock(std::move(name)); }
bool Mutex::unlock() { return impl_->unlock(); }

} // namespace vora
