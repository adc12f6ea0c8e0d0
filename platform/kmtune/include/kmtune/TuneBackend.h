// What the correction calculator runs on: the simulated world's hooks around the fit, unless a test installed another.
#pragma once

#include <cstdint>
#include <memory>

#include "kmtune/KMtune.h"

namespace twqz::kmtune {

class TuneBackend {
public:
    virtual ~TuneBackend() = default;

    // The exported functions' work, their arguments checked; a result code.
    virtual std::int32_t userProof(const KMTUNE_MEASDATA_USERPROOF& measurements, const std::uint8_t* factory,
                                   KMTUNE_CALDATA_USERPROOF& out) = 0;
    virtual std::int32_t correct(const KMTUNE_MEASDATA_CORRECT_RGBK& primaries,
                                 const KMTUNE_MEASDATA_CORRECT_GRAY& grey, KMTUNE_CALDATA_CORRECT& out) = 0;

    // The process's back end: the simulated world's unless a test installed another.
    static std::shared_ptr<TuneBackend> current();
    // Replaces the process's back end (tests); nullptr brings the simulated one back.
    static void install(std::shared_ptr<TuneBackend> backend);
};

} // namespace twqz::kmtune
