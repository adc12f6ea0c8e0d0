#include "profemu/ProfEmuComputation.h"

#include <algorithm>
#include <cmath>
#include <mutex>
#include <thread>
#include <utility>

#include "huecalc/ColourRecords.h"
#include "lut3d/C3D.h"
#include "lut3d/ColourTransforms.h"
#include "twbase/dxerror_exception.h"
#include "validation/RGBPatchIdealValues.h"
#include "vora/ColorManagement.h"
#include "vora/ErrorCode.h"

namespace {

// Full scale of the monitor's 1D tables as the look-up takes them.
constexpr unsigned short kTableScale = 65280;

const int32_t kGeneral = static_cast<int32_t>(vora::kErrorGeneral);

// A stage's result: the two codes the monitor-control rule tolerates pass.
bool stageFailed(uint32_t code) { return dxIsFailure(static_cast<int32_t>(code)); }

uint16_t toEntry(double v)
{
    // Truncated toward zero; a value the interpolation left a hair outside the range stays at its end.
    if (!(v > 0))
        return 0;
    return v >= 65535.0 ? 65535 : static_cast<uint16_t>(v);
}

} // namespace

struct ProfEmuComputation::RowQueue {
    std::mutex lock;
    unsigned next = 0;     // the next row to hand out
    unsigned finished = 0; // rows counted so far
    unsigned rows = 0;
    bool stopped = false;
    bool failed = false;
};

ProfEmuComputation::ProfEmuComputation() = default;

ProfEmuComputation::~ProfEmuComputation() { vora::CMMDeleteTransform(transform_); }

bool ProfEmuComputation::isProfileFile(const char* path) { return path && RGBPatchIdealValues::isProfileFile(path); }

int32_t ProfEmuComputation::prepare(const char* serial, const char* product, const char* source,
                                    const char* destination, int32_t intent, int32_t flags)
{
    vora::CMMDeleteTransform(transform_);
    transform_ = nullptr;
    n_ = 0;
    // Paths come from the front end: only real profile files reach the colour management.
    if (!serial || !product || !isProfileFile(source) || !isProfileFile(destination))
        return kGeneral;
    transform_ = vora::CMMCreateProofingTransform(static_cast<unsigned>(flags), source, destination, source, 0,
                                                  static_cast<vora::CMMRenderingIntent>(intent));
    if (!transform_)
        return kGeneral;
    return readMonitor(serial, product);
}

int32_t ProfEmuComputation::readMonitor(const char* serial, const char* product)
{
    for (int c = 0; c < 3; ++c) {
        double table[256] = {};
        if (dxIsFailure(DxCtrlGetLUT(serial, product, static_cast<DxCtrlLUTKind>(c + 1), table, nullptr)))
            return kGeneral;
        for (int i = 0; i < 256; ++i)
            tables_[c][i] = static_cast<unsigned short>(std::clamp(table[i], 0.0, 1.0) * kTableScale);
    }

    uint16_t matrices = 0;
    if (dxIsFailure(DxCtrlGetColorMatrixCount(serial, product, &matrices)))
        return kGeneral;
    double m[9] = {};
    // The middle matrix of the list: the one the monitor's colour processing adjusts.
    if (dxIsFailure(DxCtrlGetColorMatrix(serial, product, static_cast<uint16_t>((int(matrices) - 1) / 2), m)))
        return kGeneral;
    for (int i = 0; i < 9; ++i)
        matrix_[i / 3][i % 3] = m[i];

    const uint16_t n = DxCtrlGet3DLUTGridCount(serial, product);
    if (n == 0 || n > kMaxGrid)
        return kGeneral;
    std::vector<uint16_t> levels(n, 0);
    if (dxIsFailure(DxCtrlGet3DLUTGridLevels(serial, product, levels.data(), n)))
        return kGeneral;
    const std::size_t count = static_cast<std::size_t>(n) * n * n;
    std::vector<DXC_3DLUT_VALUE_DIRECT> present(count, DXC_3DLUT_VALUE_DIRECT{0, 0, 0});
    if (dxIsFailure(DxCtrlGet3DLUTDirect(serial, product, present.data(), n)))
        return kGeneral;

    // Only the low 8 bits of a level count.
    levels_.resize(n);
    units_.resize(n);
    for (uint16_t i = 0; i < n; ++i) {
        levels_[i] = (levels[i] & 0xFF) * 257.0;
        units_[i] = levels_[i] / 65535.0;
    }
    // "in" on the levels, "out" then the monitor's entries.
    lut3d::C3D grid;
    grid.setgird(levels_);
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j)
            for (int k = 0; k < n; ++k) {
                const DXC_3DLUT_VALUE_DIRECT& e = present[(static_cast<std::size_t>(i) * n + j) * n + k];
                grid.Rout(i, j, k) = e.R;
                grid.Gout(i, j, k) = e.G;
                grid.Bout(i, j, k) = e.B;
            }
    grid_ = std::make_unique<lut3d::IndexedGrid>(std::move(grid));
    n_ = n;
    return 0;
}

bool ProfEmuComputation::node(const colour& through, DXC_3DLUT_VALUE_DIRECT& out) const
{
    const double red = through.red * 65535.0, green = through.green * 65535.0, blue = through.blue * 65535.0;

    // The look-ups take writable tables but only read them.
    auto* tables = const_cast<unsigned short(*)[256]>(tables_);
    auto* matrix = const_cast<double(*)[3]>(matrix_);
    unsigned short low = 0, high = kTableScale;
    double r1 = 0, g1 = 0, b1 = 0, r2 = 0, g2 = 0, b2 = 0, r3 = 0, g3 = 0, b3 = 0;
    if (stageFailed(lut3d::ApplyPrecise1DLUT(red, green, blue, tables[0], tables[1], tables[2], low, high, r1, g1, b1)))
        return false;
    if (stageFailed(lut3d::ApplyMatrix(r1, g1, b1, matrix, r2, g2, b2)))
        return false;
    if (stageFailed(grid_->Apply3DLUT(r2, g2, b2, r3, g3, b3)))
        return false;
    out = DXC_3DLUT_VALUE_DIRECT{toEntry(r3), toEntry(g3), toEntry(b3)};
    return true;
}

void ProfEmuComputation::computeRows(DXC_3DLUT_VALUE_DIRECT* out, const RowDone& rowDone, RowQueue& queue) const
{
    const int n = n_;
    std::vector<colour> in(n_), through(n_);
    for (;;) {
        unsigned row;
        {
            std::lock_guard<std::mutex> guard(queue.lock);
            if (queue.stopped || queue.failed || queue.next >= queue.rows)
                return;
            row = queue.next++;
        }
        const int r = static_cast<int>(row) / n, g = static_cast<int>(row) % n;
        DXC_3DLUT_VALUE_DIRECT* entry = out + static_cast<std::size_t>(row) * n;
        // The row's colours through the transform in one call: each colour converts on its own, so this is the
        // colour-at-a-time result. A failed conversion leaves the outputs black; the stages then carry black.
        for (int b = 0; b < n; ++b) {
            in[b].red = units_[r];
            in[b].green = units_[g];
            in[b].blue = units_[b];
            through[b].red = through[b].green = through[b].blue = 0;
        }
        vora::CMMTransformColors(transform_, in.data(), through.data(), static_cast<unsigned long>(n));
        bool ok = true;
        for (int b = 0; b < n && ok; ++b)
            ok = node(through[b], entry[b]);
        std::lock_guard<std::mutex> guard(queue.lock);
        if (!ok)
            queue.failed = true;
        if (queue.failed || queue.stopped)
            return;
        // Counted one at a time, so the steps come in order whichever worker finished the row.
        if (rowDone && rowDone(queue.finished + 1, queue.rows)) {
            queue.stopped = true;
            return;
        }
        ++queue.finished;
    }
}

int32_t ProfEmuComputation::run(DXC_3DLUT_VALUE_DIRECT* out, const RowDone& rowDone, unsigned workers) const
{
    if (!transform_ || !grid_ || n_ == 0 || !out)
        return kGeneral;
    RowQueue queue;
    queue.rows = static_cast<unsigned>(n_) * n_;
    workers = std::clamp(workers, 1u, queue.rows);
    std::vector<std::thread> helpers;
    for (unsigned i = 1; i < workers; ++i)
        helpers.emplace_back([&] { computeRows(out, rowDone, queue); });
    computeRows(out, rowDone, queue);
    // Each helper ends after its present row.
    for (std::thread& t : helpers)
        t.join();
    if (queue.failed)
        return kGeneral;
    return queue.stopped ? static_cast<int32_t>(vora::kErrorTimeout) : 0;
}
