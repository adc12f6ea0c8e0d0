// The correction calculator in the simulated world: the fit under the world's journal and fault injection.
#pragma once

#include "kmtune/TuneBackend.h"

namespace twqz::kmtune {

class SimTuneBackend : public TuneBackend {
public:
    std::int32_t userProof(const KMTUNE_MEASDATA_USERPROOF& measurements, const std::uint8_t* factory,
                           KMTUNE_CALDATA_USERPROOF& out) override;
    std::int32_t correct(const KMTUNE_MEASDATA_CORRECT_RGBK& primaries, const KMTUNE_MEASDATA_CORRECT_GRAY& grey,
                         KMTUNE_CALDATA_CORRECT& out) override;
};

} // namespace twqz::kmtune
