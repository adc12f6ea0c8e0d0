// The monitor world of the detail-result and signal tests: the usual models and two with several self indices.
#pragma once

#include <string>
#include <vector>

#include "TWProcs.h"
#include "monitor/tests/MonitorWorld.h"
#include "tests/FrameRecorder.h"
#include "vora/FlexByteArray.h"

class SelfCalDetailWorld : public MonitorWorld {
protected:
    // Self-calibration with four self indices, no fifth generation; target selection, info frame.
    static constexpr const char* kMultiS = "50000001";
    static constexpr const char* kMultiP = "RK114";
    // The same panel under the other model whose gains are normalised; no info frame.
    static constexpr const char* kOtherS = "60000001";
    static constexpr const char* kOtherP = "RK111";

    SelfCalDetailWorld();
    ~SelfCalDetailWorld() override;

    // Offers the command and answers its one reply.
    FrameRecorder::Message offer(const char* name, const vora::FlexByteArray& args);

    static vora::FlexByteArray monitorArgs(const std::string& serial, const std::string& product);

    TWProcs* procs_;
};
