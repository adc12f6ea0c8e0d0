/*
 * Opens the light boxes one after another and writes what they report. Entries are collected first
 * because their count precedes them in the message.
 */
#include "lightbooth/LightBoothDeviceList.h"

#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "BoothDriver/LightBox.h"
#include "clock/Clock.h"
#include "lightbooth/LightBoothAdjustmentProc.h"

namespace {

// How long each listed box stays in remote operation.
constexpr double kRemoteMs = 500.0;

} // namespace

void LightBoothDeviceList::write(vora::FlexByteArray& out)
{
    std::vector<std::pair<int32_t, std::string>> boxes;
    // Tries instead of waiting, since a worker holds this lock for its whole run; without it the
    // count written is 0.
    std::unique_lock<std::mutex> lock(LightBoothAdjustmentProc::boxesLock(), std::try_to_lock);
    if (lock.owns_lock()) {
        int32_t n = 0;
        // A failed scan leaves n at 0.
        LightBoxGetNumDevice(&n);
        // A box that cannot be selected is left out, so the count comes from the collected
        // entries, not from n.
        for (int32_t i = 0; i < n && !twqz::clock::stopping(); ++i) {
            if (LightBoxSetDevice(i) != 0)
                continue;
            boxes.emplace_back(LightBoxGetProductName(), LightBoxGetSerialNumber());
            twqz::clock::wait(kRemoteMs);
            LightBoxReleaseDevice();
        }
    }
    out.writeInt(static_cast<int32_t>(boxes.size()));
    for (const auto& box : boxes) {
        out.writeInt(box.first);
        out.writeString(box.second);
    }
}
