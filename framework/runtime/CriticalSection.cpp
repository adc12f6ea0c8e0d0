/*
 * Forwards locking to a recursive POSIX mutex that each object allocates for itself and deletes in
 * its destructor.
 */
#include "vora/CriticalSection.h"

#include "CriticalSectionImplUnix.h"

namespace vora {

CriticalSection::CriticalSection() : impl_(new CriticalSectionImplUnix) {}
CriticalSection::~CriticalSection() { delete impl_; }
void CriticalSection::lock() { impl_->lock(); }
bool CriticalSection::tryLock() { return impl_->tryLock(); }
void CriticalSection::unlock() { impl_->unlock(); }

} // namespace vora
