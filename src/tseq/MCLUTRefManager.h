// Process-wide owner of every MCLUT handed out, so result handles outlive their calibrator.
#pragma once

#include <memory>
#include <vector>

#include "MCCriticalSection.h"
#include "MCLUT.h"

class MCLUTRefManager {
public:
    static MCLUTRefManager& Inst();

    // A new table with a copy of the values; null for null values or count 0.
    MCLUT* create(const double* values, unsigned count);
    // Frees a table this manager made; null and unknown handles are ignored.
    void release(MCLUT* lut);
    // Whether the handle is one of the live tables.
    bool contains(const MCLUT* lut);

    MCLUTRefManager(const MCLUTRefManager&) = delete;
    MCLUTRefManager& operator=(const MCLUTRefManager&) = delete;

private:
    MCLUTRefManager() = default;

    MCCriticalSection lock_;
    std::vector<std::unique_ptr<MCLUT>> luts_;
};
