// vora::Mutex over a process-wide table of held names.
#pragma once
#include <pthread.h>

#include <string>
#include <vector>

#include "MutexImpl.h"

namespace vora {

class MutexImplUnix : public MutexImpl {
public:
    // The names currently held in this process.
    class NameManager {
    public:
        NameManager();
        ~NameManager();
        NameManager(const NameManager&) = delete;
        NameManager& operator=(const NameManager&) = delete;

        bool registerName(std::string name);
        void unregisterName(std::string name);

    private:
        std::vector<std::string> names_;
        pthread_mutex_t mutex_;
    };

    static NameManager nameManager;

    MutexImplUnix() = default;
    ~MutexImplUnix() override;
    bool lock(std::string name) override;
    bool unlock() override;

private:
    std::string name_;
    bool held_ = false;
    pthread_mutex_t mutex_;
};

} // namespace vora
