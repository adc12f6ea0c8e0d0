/*
 * Carries one emulation job from request to completion message. After read has filled the inputs,
 * begin starts a worker that runs proc; the creator calls back progress for each finished row, and
 * the outcome goes out through sendComplete. Cancelling sets the creator's flag and joins the
 * worker.
 */
#include "profemu/ProfEmu3DProc.h"

#include "clock/Clock.h"
#include "dxc/DxCtrl.h"
#include "vora/ErrorCode.h"

ProfEmu3DProc::ProfEmu3DProc(void* mediator) : ConnectionJob(mediator) {}

// The worker calls back into this object, so it must have ended before the members go.
ProfEmu3DProc::~ProfEmu3DProc() { cancel(); }

bool ProfEmu3DProc::read(vora::FlexByteArray& args)
{
    serial_ = args.readString();
    product_ = args.readString();
    source_ = args.readString();
    destination_ = args.readString();
    intent_ = args.readInt();
    flags_ = args.readInt();
    return !args.shortRead();
}

bool ProfEmu3DProc::begin()
{
    // Still set after the worker has finished by itself, until cancel joins it, so a second begin
    // is refused.
    if (started_)
        return false;
    started_ = thread_.begin(this);
    if (!started_)
        sendFailure();
    return started_;
}

void ProfEmu3DProc::cancel()
{
    // The flag comes before the join; otherwise the join would wait for the whole table.
    creator_.cancelCreation();
    // The worker ends after its present row; from the worker itself the join is refused.
    if (started_ && thread_.end())
        started_ = false;
}

void ProfEmu3DProc::sendFailure() { sendComplete(static_cast<int32_t>(vora::kErrorGeneral)); }

int ProfEmu3DProc::proc()
{
    const char* s = serial_.c_str();
    const char* p = product_.c_str();
    // Without emulation slots the computation starts from the monitor's plain 3D LUT, which needs a moment
    // to settle.
    if (!DxCtrlSupportedMediaEmu(s, p)) {
        DxCtrlReset(s, p, DXC_RESET_3DLUT);
        twqz::clock::wait(1000.0);
    }
    sendComplete(creator_.beginCreation(s, p, source_.c_str(), destination_.c_str(), intent_, flags_, this));
    return 0;
}

void ProfEmu3DProc::progress(unsigned step, unsigned total)
{
    vora::FlexByteArray message;
    message.writeInt(static_cast<int32_t>(step));
    message.writeInt(static_cast<int32_t>(total));
    connection().sendBytesAsync(kProgress, message.data(), static_cast<unsigned>(message.size()));
}

void ProfEmu3DProc::sendComplete(int32_t result)
{
    vora::FlexByteArray message;
    message.writeInt(result);
    // Any other result sends the code alone, since the table may then be partly filled.
    if (result == 0) {
        const int32_t count = creator_.getDataCount();
        const DXC_3DLUT_VALUE_DIRECT* entries = creator_.getData();
        message.writeInt(count);
        for (int32_t i = 0; i < count; ++i) {
            message.writeShort(static_cast<short>(entries[i].R));
            message.writeShort(static_cast<short>(entries[i].G));
            message.writeShort(static_cast<short>(entries[i].B));
        }
    }
    connection().sendBytesAsync(kComplete, message.data(), static_cast<unsigned>(message.size()));
}
