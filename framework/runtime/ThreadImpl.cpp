/*
 * Runs a delegate through a worker's life: willBegin before the start, proc on the worker, willEnd
 * before the join.
 */
#include "ThreadImpl.h"

namespace vora {

bool ThreadImpl::begin(ThreadDelegateInterface* delegate)
{
    // A nonzero id means a worker has not been joined yet.
    if (getId() != 0)
        return false;
    delegate_ = delegate;
    workerDelegate_ = delegate;
    if (delegate)
        delegate->willBegin();
    return doBegin();
}

bool ThreadImpl::end()
{
    // The exchange lets one end() call take the delegate, so willEnd is not repeated when a later
    // call has to finish the join.
    ThreadDelegateInterface* delegate = delegate_.exchange(nullptr);
    if (delegate)
        delegate->willEnd();
    if (!doEnd())
        return false;
    workerDelegate_ = nullptr;
    return true;
}

void* ThreadImpl::RootProc(void* self)
{
    ThreadImpl* impl = static_cast<ThreadImpl*>(self);
    if (impl->workerDelegate_)
        impl->workerDelegate_->proc();
    return nullptr;
}

} // namespace vora
