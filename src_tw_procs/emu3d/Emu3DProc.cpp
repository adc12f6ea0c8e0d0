/*
 * Runs one emulation computation in two phases. On the caller's thread, init reads the request and
 * then the monitor's tables, grid size and colour matrix into monitorData_. After that, begin
 * starts the worker, where proc calls the closure built by the kind's readArguments and sends the
 * completion message. The worker reads the members that init filled without a lock, so they must
 * not change until cancel has joined it.
 */
#include "emu3d/Emu3DProc.h"

#include <algorithm>
#include <exception>
#include <vector>

#include "clock/Clock.h"
#include "dxc/DxCtrl.h"
#include "emu3d/Emu3DCompleteMessage.h"
#include "twbase/dxerror_exception.h"
#include "vora/ErrorCode.h"

Emu3DProc::Emu3DProc(void* mediator) : ConnectionJob(mediator) {}

Emu3DProc::~Emu3DProc() { cancel(); }

bool Emu3DProc::init(const unsigned char* bytes, unsigned int size)
{
    vora::FlexByteArray args(bytes, size);
    serial_ = args.readString();
    product_ = args.readString();
    Creation create = readArguments(args);
    if (!create || args.shortRead())
        return false;
    // This may throw, so it comes before initialised_ is set: after a failed monitor read, begin
    // still refuses the job.
    initializeMonitorParameter();
    create_ = std::move(create);
    initialised_ = true;
    return true;
}

Emu3DProc::Creation Emu3DProc::readTextArguments(vora::FlexByteArray& args, TextCreation call)
{
    text1_ = args.readString();
    text2_ = args.readString();
    int1_ = args.readInt();
    int2_ = args.readInt();
    return [call, text1 = text1_, text2 = text2_, int1 = int1_,
            int2 = int2_](const Emu3DProc& job, const EmulationData& monitor, EmulationData* out) {
        return call(job.serial().c_str(), job.product().c_str(), monitor, text1.c_str(), text2.c_str(), int1, int2,
                    out);
    };
}

void Emu3DProc::initializeMonitorParameter()
{
    const char* s = serial_.c_str();
    const char* p = product_.c_str();
    double tables[3][256] = {};
    // The emulation preset of a preset-mode monitor keeps tables of its own.
    DxCtrlLUTKind first = 1;
    if (!DxCtrlSupportedMode(s, p)) {
        DxCtrlPresetMode preset{-1};
        dxCheck(DxCtrlGetPresetMode(s, p, &preset));
        if (preset.number == DXC_PRESET_EMULATION)
            first = 5;
    }
    // One table per channel from consecutive kinds: 1, 2 and 3, or 5, 6 and 7 under the emulation
    // preset.
    for (int c = 0; c < 3; ++c)
        dxCheck(DxCtrlGetLUT(s, p, first + c, tables[c], nullptr));
    std::copy(&tables[0][0], &tables[0][0] + 3 * 256, &monitorData_.tables[0][0]);
    monitorData_.gridPoints = LIBVEMU_GetNum3DLUTPoints(s, p);
    monitorData_.entries = nullptr;
    uint16_t count = 0;
    dxCheck(DxCtrlGetColorMatrixCount(s, p, &count));
    // The index below is (count - 1) / 2 in int: 3 matrices give 1, 4 also give 1, and a count of
    // 0 gives 0 because the division truncates toward zero.
    double matrix[9] = {};
    // The middle matrix of the list: the one the monitor's colour processing adjusts.
    dxCheck(DxCtrlGetColorMatrix(s, p, static_cast<uint16_t>((int(count) - 1) / 2), matrix));
    std::copy(matrix, matrix + 9, &monitorData_.matrix[0][0]);
}

bool Emu3DProc::begin()
{
    if (!initialised_ || started_)
        return false;
    started_ = thread_.begin(this);
    return started_;
}

bool Emu3DProc::cancel()
{
    // From the worker itself the join is refused; the owner joins later.
    if (started_ && thread_.end())
        started_ = false;
    return true;
}

int Emu3DProc::proc()
{
    const char* s = serial_.c_str();
    const char* p = product_.c_str();
    std::vector<EmulationEntry> entries;
    EmulationData out{};
    // Stays the reported result when the grid exceeds kMaxGrid or something throws before the
    // library has returned.
    int32_t result = static_cast<int32_t>(vora::kErrorGeneral);
    try {
        // Without emulation slots the computation starts from the monitor's plain 3D LUT, which
        // needs a moment to settle.
        if (!DxCtrlSupportedMediaEmu(s, p)) {
            DxCtrlReset(s, p, DXC_RESET_3DLUT);
            twqz::clock::wait(1000.0);
        }
        const uint16_t n = LIBVEMU_GetNum3DLUTPoints(s, p);
        out.gridPoints = n;
        if (n <= kMaxGrid) {
            // The cast comes first so that the product is formed in size_t. The largest grid gives
            // 65 * 65 * 65 = 274625 entries.
            entries.assign(static_cast<std::size_t>(n) * n * n, EmulationEntry{0, 0, 0});
            out.entries = entries.empty() ? nullptr : entries.data();
            result = create_(*this, monitorData_, &out);
        }
    } catch (const std::exception&) {
        // The front end still hears that the job has ended.
        entries.clear();
    }
    // The message takes its entries from the vector, so the record's pointer into that buffer is
    // dropped first.
    out.entries = nullptr;
    const vora::FlexByteArray message = Emu3DCompleteMessage::build(result, out, entries);
    // The worker's last act: once a join returns, the message has already been handed to the
    // connection.
    connection().sendBytesAsync(Emu3DCompleteMessage::kName, message.data(), static_cast<unsigned>(message.size()));
    return 0;
}
