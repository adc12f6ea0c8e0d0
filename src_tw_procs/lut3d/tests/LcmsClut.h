// LittleCMS's tetrahedral evaluation of a grid's table, for the tests and benchmarks to compare with.
#pragma once

#include <lcms2.h>

#include <vector>

#include "lut3d/C3D.h"

namespace lut3d_test {

// The grid's out values as a float CLUT stage of n levels; inputs and outputs on 0..65535.
class LcmsClut {
public:
    // The grid needs at least n nodes on each axis. LittleCMS copies the table into its stage, so
    // the local vector may go when the constructor ends.
    LcmsClut(lut3d::C3D& grid, int n)
    {
        std::vector<cmsFloat32Number> table;
        // LittleCMS expects the last input channel to vary fastest, so blue is the innermost loop.
        // With n = 17, node (1, 2, 3) starts at entry (1 * 289 + 2 * 17 + 3) * 3 = 978.
        for (int i = 0; i < n; ++i) {
            for (int j = 0; j < n; ++j) {
                for (int k = 0; k < n; ++k) {
                    // The float stage works on 0..1. Values outside 0..65535 go into the table
                    // unclamped, unlike in the 16-bit class.
                    table.push_back(static_cast<cmsFloat32Number>(grid.Rout(i, j, k) / 65535.0));
                    table.push_back(static_cast<cmsFloat32Number>(grid.Gout(i, j, k) / 65535.0));
                    table.push_back(static_cast<cmsFloat32Number>(grid.Bout(i, j, k) / 65535.0));
                }
            }
        }
        pipeline_ = cmsPipelineAlloc(nullptr, 3, 3);
        // Once inserted, the stage belongs to the pipeline and is freed with it.
        cmsPipelineInsertStage(pipeline_, cmsAT_END,
                               cmsStageAllocCLutFloat(nullptr, static_cast<cmsUInt32Number>(n), 3, 3, table.data()));
    }
    ~LcmsClut() { cmsPipelineFree(pipeline_); }
    // The destructor frees a raw handle, so a copy would free it twice.
    LcmsClut(const LcmsClut&) = delete;
    LcmsClut& operator=(const LcmsClut&) = delete;

    // The result passes through a 32-bit float: near 65535 its steps are about 0.004, so
    // comparisons with double results need a tolerance.
    void eval(const double in[3], double out[3]) const
    {
        const cmsFloat32Number i[3] = {static_cast<cmsFloat32Number>(in[0] / 65535.0),
                                       static_cast<cmsFloat32Number>(in[1] / 65535.0),
                                       static_cast<cmsFloat32Number>(in[2] / 65535.0)};
        cmsFloat32Number o[3];
        cmsPipelineEvalFloat(i, o, pipeline_);
        for (int c = 0; c < 3; ++c) {
            out[c] = o[c] * 65535.0;
        }
    }

private:
    cmsPipeline* pipeline_ = nullptr;
};

// The grid's out values as a 16-bit CLUT stage of n levels in a pipeline, evaluated without optimisation.
class LcmsClut16 {
public:
    LcmsClut16(lut3d::C3D& grid, int n)
    {
        std::vector<cmsUInt16Number> table;
        // Clamps before converting, because a double outside the 16-bit range has no defined
        // conversion. Adding 0.5 then makes truncation round to nearest: 12.5 becomes 13.
        auto entry = [](double v) {
            return static_cast<cmsUInt16Number>(v <= 0.0 ? 0 : v >= 65535.0 ? 65535 : v + 0.5);
        };
        for (int i = 0; i < n; ++i) {
            for (int j = 0; j < n; ++j) {
                for (int k = 0; k < n; ++k) {
                    table.push_back(entry(grid.Rout(i, j, k)));
                    table.push_back(entry(grid.Gout(i, j, k)));
                    table.push_back(entry(grid.Bout(i, j, k)));
                }
            }
        }
        pipeline_ = cmsPipelineAlloc(nullptr, 3, 3);
        cmsPipelineInsertStage(pipeline_, cmsAT_END,
                               cmsStageAllocCLut16bit(nullptr, static_cast<cmsUInt32Number>(n), 3, 3, table.data()));
    }
    ~LcmsClut16() { cmsPipelineFree(pipeline_); }
    LcmsClut16(const LcmsClut16&) = delete;
    LcmsClut16& operator=(const LcmsClut16&) = delete;

    // Values are already on 0..65535, so nothing is scaled here.
    void eval(const cmsUInt16Number in[3], cmsUInt16Number out[3]) const { cmsPipelineEval16(in, out, pipeline_); }

private:
    cmsPipeline* pipeline_ = nullptr;
};

} // namespace lut3d_test
