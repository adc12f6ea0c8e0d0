/*
 * Provides named locks within one process. A name is held while it stands in the shared
 * NameManager list, and lock() retries every 0.1 seconds until it can add its own. That list does
 * the excluding; each object's pthread mutex is taken only afterwards.
 */
#include "MutexImplUnix.h"

#include <unistd.h>

#include <algorithm>

namespace vora {

// Before every other static object of the library, which may take a named lock.
MutexImplUnix::NameManager MutexImplUnix::nameManager __attribute__((init_priority(101)));

MutexImplUnix::NameManager::NameManager()
{
    names_.reserve(24);
    pthread_mutex_init(&mutex_, nullptr);
}

MutexImplUnix::NameManager::~NameManager() { pthread_mutex_destroy(&mutex_); }

bool MutexImplUnix::NameManager::registerName(std::string name)
{
    pthread_mutex_lock(&mutex_);
    // Search and insertion share one hold of the mutex; otherwise two threads could both find the
    // name free.
    bool added = std::find(names_.begin(), names_.end(), name) == names_.end();
    if (added)
        names_.push_back(std::move(name));
    pthread_mutex_unlock(&mutex_);
    return added;
}

void MutexImplUnix::NameManager::unregisterName(std::string name)
{
    pthread_mutex_lock(&mutex_);
    auto it = std::find(names_.begin(), names_.end(), name);
    if (it != names_.end())
        names_.erase(it);
    pthread_mutex_unlock(&mutex_);
}

MutexImplUnix::~MutexImplUnix() { unlock(); }

bool MutexImplUnix::lock(std::string name)
{
    // An object holds one name at a time; a second lock() fails at once instead of waiting.
    if (name.empty() || held_)
        return false;
    // Waiting for a held name is a polling sleep outside every lock.
    while (!nameManager.registerName(name))
        usleep(100000);
    name_ = std::move(name);
    pthread_mutex_init(&mutex_, nullptr);
    pthread_mutex_lock(&mutex_);
    held_ = true;
    return true;
}

bool MutexImplUnix::unlock()
{
    // Unlocking when nothing is held succeeds, which lets the destructor call this
    // unconditionally.
    if (!held_)
        return true;
    pthread_mutex_unlock(&mutex_);
    pthread_mutex_destroy(&mutex_);
    nameManager.unregisterName(name_);
    held_ = false;
    return true;
}

} // namespace vora
