// Profile-emulation data for a monitor's 3D LUT, computed with progress per grid row and a cancel request.
#pragma once

#include <atomic>
#include <cstdint>
#include <vector>

#include "dxc/DxCtrl.h"
#include "profemu/ProfEmu3DDelegateInterface.h"

class ProfEmu3DDataCreator {
public:
    ProfEmu3DDataCreator() = default;
    ProfEmu3DDataCreator(const ProfEmu3DDataCreator&) = delete;
    ProfEmu3DDataCreator& operator=(const ProfEmu3DDataCreator&) = delete;

    // Computes the table of the monitor's grid on the calling thread, reporting each finished row to the
    // delegate (which may be null). 0; vora::kErrorTimeout when cancelled (or the process is stopping);
    // vora::kErrorGeneral for any other failure. The table is complete only after 0.
    int32_t beginCreation(const char* serial, const char* product, const char* source, const char* destination,
                          int32_t intent, int32_t flags, ProfEmu3DDelegateInterface* delegate);
    // The creation stops after the row it is on; the request stays set.
    void cancelCreation() { cancel_ = true; }
    bool cancelRequested() const { return cancel_; }

    // N^3 of the last creation that read the monitor, and its entries (null before any).
    int32_t getDataCount() const { return count_; }
    const DXC_3DLUT_VALUE_DIRECT* getData() const { return data_.empty() ? nullptr : data_.data(); }

    // Rows computed at once (1 unless set); the table is the same for any number.
    void setRowWorkers(unsigned workers) { workers_ = workers; }

private:
    ProfEmu3DDelegateInterface* delegate_ = nullptr;
    std::atomic<bool> cancel_{false};
    int32_t count_ = 0;
    std::vector<DXC_3DLUT_VALUE_DIRECT> data_;
    unsigned workers_ = 1;
};
