/*
 * Prepares a computation from the monitor and the profiles, sizes the table to its entry count and
 * fills it, linking the row callback to the delegate and the cancel flag.
 */
#include "profemu/ProfEmu3DDataCreator.h"

#include "clock/Clock.h"
#include "profemu/ProfEmuComputation.h"

int32_t ProfEmu3DDataCreator::beginCreation(const char* serial, const char* product, const char* source,
                                            const char* destination, int32_t intent, int32_t flags,
                                            ProfEmu3DDelegateInterface* delegate)
{
    delegate_ = delegate;
    ProfEmuComputation computation;
    const int32_t prepared = computation.prepare(serial, product, source, destination, intent, flags);
    // Returns before the count and table are replaced, so those of an earlier creation stay.
    if (prepared != 0)
        return prepared;
    count_ = static_cast<int32_t>(computation.entryCount());
    data_.assign(computation.entryCount(), DXC_3DLUT_VALUE_DIRECT{0, 0, 0});
    return computation.run(
        data_.data(),
        [this](unsigned step, unsigned total) {
            // True stops the computation, and this row is not reported.
            if (cancel_ || twqz::clock::stopping())
                return true;
            if (delegate_)
                delegate_->progress(step, total);
            return false;
        },
        workers_);
}
