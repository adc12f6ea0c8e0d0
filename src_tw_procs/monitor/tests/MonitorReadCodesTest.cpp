// Reads answered with the codes that pass for success on a write have no value.
#include <gtest/gtest.h>

#include <cstdint>

#include "TWResultCodes.h"
#include "dxc/DxcResultCodes.h"
#include "monitor/TWMonitorUtils.h"
#include "monitor/tests/MonitorWorld.h"
#include "twqz_test/ResultCodeAssert.h"

class MonitorReadCodes : public MonitorWorld {};

TEST_F(MonitorReadCodes, AReadAnsweringATolerableCodeFailsAndLeavesTheValueUnused)
{
    // Both codes would pass as success on a write; here the read must turn each into
    // kMonitorFailure.
    for (std::int32_t code : {DXC_E_TIMEOUT, DXC_E_INVALID_CONNECTION}) {
        SCOPED_TRACE(twqz_test::hexCode(code));
        world_->clearFaults();
        world_->addFault({"DxCtrlGetColorMatrix", 1, code});
        startJournal();
        // The sevens are a marker: any other number afterwards would mean the failed read had
        // touched the caller's matrix.
        double out[9] = {7, 7, 7, 7, 7, 7, 7, 7, 7};
        EXPECT_CODE(TWCode::kMonitorFailure, TWMonitorGetMatrix(kFullS, kFullP, out));
        // One call only, so the code is not retried; this also guards the [0] below.
        ASSERT_EQ(callsOf("DxCtrlGetColorMatrix").size(), 1u);
        EXPECT_NE(callsOf("DxCtrlGetColorMatrix")[0].find(twqz_test::hexCode(code)), std::string::npos);
        for (double v : out)
            EXPECT_EQ(v, 7.0);
    }
    // With the fault gone the same read returns 0, so the injected code alone caused the failures.
    world_->clearFaults();
    double out[9] = {};
    EXPECT_CODE(0, TWMonitorGetMatrix(kFullS, kFullP, out));
}
