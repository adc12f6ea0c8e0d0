// An emulation 3D-LUT job: reads the monitor's state, computes emulation data on its own worker and reports them.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "ConnectionJob.h"
#include "vemu/LibVemuEmulation.h"
#include "vora/FlexByteArray.h"
#include "vora/Thread.h"
#include "vora/ThreadDelegateInterface.h"

class Emu3DProc : public ConnectionJob, public vora::ThreadDelegateInterface {
public:
    // The largest grid the job computes for (the library reads N^3 nodes).
    static constexpr uint16_t kMaxGrid = 65;

    explicit Emu3DProc(void* mediator);
    // Joins a worker still running.
    ~Emu3DProc() override;

    // Reads the arguments and the monitor's present state. False, with the monitor not read, when the
    // request comes up short; dxerror_exception when a monitor read fails. Either way the job never runs.
    bool init(const unsigned char* bytes, unsigned int size);
    // Starts the worker of an initialised job; false when it was not initialised or none could start.
    bool begin();
    // Waits until the worker has sent its result; at once when none runs. It does not cut a computation short.
    bool cancel();

    int proc() override;

    const std::string& serial() const { return serial_; }
    const std::string& product() const { return product_; }
    const EmulationData& monitorData() const { return monitorData_; }

protected:
    // What a kind computes from the monitor's state into the output record (its N and entry buffer set).
    using Creation = std::function<int32_t(const Emu3DProc& job, const EmulationData& monitor, EmulationData* out)>;

    // The kind's arguments after serial and product; false when they do not fit the request. It
    // answers the computation, which owns every value it needs: the worker never calls into the kind.
    virtual Creation readArguments(vora::FlexByteArray& args) = 0;

    // The profile and device kinds: two texts and two numbers read, and handed to that library call.
    using TextCreation = int32_t (*)(const char* serial, const char* product, EmulationData monitor, const char* text1,
                                     const char* text2, int32_t int1, int32_t int2, EmulationData* out);
    Creation readTextArguments(vora::FlexByteArray& args, TextCreation call);

    std::string text1_, text2_;
    int32_t int1_ = 0, int2_ = 0;

private:
    void initializeMonitorParameter();

    std::string serial_, product_;
    EmulationData monitorData_{};
    Creation create_;
    bool initialised_ = false;
    bool started_ = false;
    // Last: it is joined before anything the worker uses goes.
    vora::Thread thread_;
};
