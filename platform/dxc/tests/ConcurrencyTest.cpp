// Several threads of one caller talking to the monitors at once.
#include "DxcFixture.h"

#include "dxc/DxCtrl.h"

#include <atomic>
#include <thread>
#include <vector>

class ConcurrencyTest : public DxcFixture {};

TEST_F(ConcurrencyTest, ThreadsSettingAndReadingKeepEveryValueWhole)
{
    std::atomic<int> failures{0};
    std::vector<std::thread> threads;
    for (int k = 0; k < 4; ++k) {
        threads.emplace_back([k, &failures] {
            for (int i = 0; i < 25; ++i) {
                // Each thread owns one channel or one monitor, so its own reads must see its writes.
                uint32_t gain = 0;
                if (k < 3) {
                    int32_t v = 500 + k * 100 + i;
                    if (DxCtrlSetGain(kFullS, kFullP, v, k) != DXC_OK ||
                        DxCtrlGetGain(kFullS, kFullP, &gain, k) != DXC_OK || gain != uint32_t(v))
                        ++failures;
                } else {
                    DxCtrlSelfCalTargetV5 t = DxCtrlGetCurrentSelfCalTargetV5(kFullS, kFullP);
                    if (!t || DxCtrlReleaseSelfCalTargetV5(t) != DXC_OK)
                        ++failures;
                    if (DxCtrlFind(nullptr, 0) != 3)
                        ++failures;
                }
            }
        });
    }
    for (auto& t : threads)
        t.join();
    EXPECT_EQ(failures.load(), 0);
    uint32_t gain = 0;
    ASSERT_EQ(DxCtrlGetGain(kFullS, kFullP, &gain, 2), DXC_OK);
    EXPECT_EQ(gain, 724u);
}
