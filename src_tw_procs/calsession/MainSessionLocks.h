// The monitors' session locks taken by "FlexTWSetupMain": which connection holds each, so only it gives it back.
#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <utility>

class MainSessionLocks {
public:
    static MainSessionLocks& instance();

    // The long lock of (serial, product) for this connection; the lock library's result.
    int32_t lock(void* mediator, const std::string& serial, const std::string& product);
    // Gives the lock back when this connection holds it: the lock library's
    // result, or vora::kErrorGeneral (nothing released) when it is another's or nobody's.
    int32_t unlock(void* mediator, const std::string& serial, const std::string& product);
    // The connection has ended: every lock it holds goes back, as its clean-up would give it.
    void releaseHeldBy(void* mediator);

    MainSessionLocks(const MainSessionLocks&) = delete;
    MainSessionLocks& operator=(const MainSessionLocks&) = delete;

private:
    MainSessionLocks() = default;

    std::mutex mutex_;
    // By connection identity: a later connection at the same mediator address owns nothing here.
    std::map<std::pair<std::string, std::string>, std::uint64_t> owners_;
};
