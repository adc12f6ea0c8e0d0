// One profile-emulation computation: every node of the monitor's grid through a proofing transform and its pipeline.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "dxc/DxCtrl.h"
#include "huecalc/ColourRecords.h"
#include "lut3d/IndexedGrid.h"

class ProfEmuComputation {
public:
    // The largest grid computed for: N^3 entries are allocated for it.
    static constexpr uint16_t kMaxGrid = 65;

    ProfEmuComputation();
    // Frees the transform.
    ~ProfEmuComputation();
    ProfEmuComputation(const ProfEmuComputation&) = delete;
    ProfEmuComputation& operator=(const ProfEmuComputation&) = delete;

    // Both paths must name readable ICC profile files. Creates the transform (source, source again with
    // intent 0, then destination with the given intent) and reads the monitor's 1D LUTs, middle colour
    // matrix and 3D LUT. 0, or vora::kErrorGeneral for any failure (also a grid of 0 or above kMaxGrid).
    int32_t prepare(const char* serial, const char* product, const char* source, const char* destination,
                    int32_t intent, int32_t flags);

    // The grid count read by a successful prepare.
    uint16_t gridCount() const { return n_; }
    std::size_t entryCount() const { return static_cast<std::size_t>(n_) * n_ * n_; }

    // Called after each finished (red, green) row, one call at a time and with row numbers 1, 2, ... in
    // turn; true stops the computation before the row is counted.
    using RowDone = std::function<bool(unsigned rowNumber, unsigned rows)>;

    // Fills out (entryCount() entries, blue fastest) with `workers` rows under way at once (1: all on the
    // calling thread); the entries do not depend on the number of workers. 0, vora::kErrorTimeout when
    // rowDone stopped it, vora::kErrorGeneral when a node could not be carried through.
    int32_t run(DXC_3DLUT_VALUE_DIRECT* out, const RowDone& rowDone, unsigned workers = 1) const;

    // Whether a path names a regular, readable file that starts like an ICC profile.
    static bool isProfileFile(const char* path);

private:
    // The rows still to do and how the run stands, shared by its workers.
    struct RowQueue;

    int32_t readMonitor(const char* serial, const char* product);
    // One node from its colour through the transform: false when a stage failed.
    bool node(const colour& through, DXC_3DLUT_VALUE_DIRECT& out) const;
    // Takes rows from the queue until none is left or the run has ended.
    void computeRows(DXC_3DLUT_VALUE_DIRECT* out, const RowDone& rowDone, RowQueue& queue) const;

    void* transform_ = nullptr;
    unsigned short tables_[3][256] = {};
    double matrix_[3][3] = {};
    std::vector<double> levels_; // level8 x 257 of each grid level
    std::vector<double> units_;  // the same over 65535: the colours the transform takes
    std::unique_ptr<lut3d::IndexedGrid> grid_;
    uint16_t n_ = 0;
};
