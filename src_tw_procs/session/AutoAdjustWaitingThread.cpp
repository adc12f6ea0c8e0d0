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

void AutoAdjustWaitingThread::restart(void* m, int k, const std::string& s, const std::string& p,
                                      const std::function<void()>& reply)
{
    std::lock_guard<std::mutex> guard(restartLock_);
    thread.end();
    reply();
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
    // A stopping process does not poll on: its polls would come back at once, and to nobody.
    for (int i = 0; i < kMaxPolls && !twqz::clock::stopping(); ++i) {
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
