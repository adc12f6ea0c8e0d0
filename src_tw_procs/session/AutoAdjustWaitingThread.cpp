#include "session/AutoAdjustWaitingThread.h"

#include <cstdint>

#include "caljob/ConnectionRegistry.h"
#include "clock/Clock.h"
#include "dxc/DxCtrl.h"

AutoAdjustWaitingThread::AutoAdjustWaitingThread() : kind(0) {}

AutoAdjustWaitingThread::~AutoAdjustWaitingThread() { thread.end(); }

AutoAdjustWaitingThread& AutoAdjustWaitingThread::instance()
{
    static AutoAdjustWaitingThread gThread;
    return gThread;
}

void AutoAdjustWaitingThread::restart(void* m, int k, const std::string& s, const std::string& p)
{
    std::lock_guard<std::mutex> guard(restartLock_);
    thread.end();
    connection = ConnectionRegistry::handleFor(m);
    kind = k;
    serial = s;
    product = p;
    thread.begin(this);
}

void AutoAdjustWaitingThread::finish()
{
    std::lock_guard<std::mutex> guard(restartLock_);
    thread.end();
}

int AutoAdjustWaitingThread::proc()
{
    for (int i = 0; i < kMaxPolls; ++i) {
        twqz::clock::wait(kPollMs);
        // A failed query leaves the state at 1: the wait goes on to its bound.
        int32_t state = 1;
        if (DxCtrlGetAutoAdjust(serial.c_str(), product.c_str(), &state) != 0)
            state = 1;
        if (state == 0)
            break;
    }
    connection.sendBytesAsync(kind == 1 ? "FlexTWFinishAutoAdjustRange" : "FlexTWFinishAutoAdjustSize", nullptr, 0);
    return 0;
}
