// Exported functions of the correction calculator.
#include "kmtune/KMtune.h"

#include "kmtune/TuneBackend.h"

using twqz::kmtune::TuneBackend;

extern "C" {

// Both nulls and the back end's own refusals come back as result codes, but only a null gives
// KMTUNE_ERR_BAD_ARGUMENT here.
int32_t KMTUNECalculateUserProof(const KMTUNE_MEASDATA_USERPROOF* measurements, const uint8_t factory[192],
                                 KMTUNE_CALDATA_USERPROOF* out)
{
    // The back ends take references, so a null must stop here.
    if (!measurements || !factory || !out)
        return KMTUNE_ERR_BAD_ARGUMENT;
    // The returned shared_ptr keeps this back end alive until the call ends, even if install
    // replaces it meanwhile.
    return TuneBackend::current()->userProof(*measurements, factory, *out);
}

int32_t KMTUNECalculateCorrect(const KMTUNE_MEASDATA_CORRECT_RGBK* primaries, const KMTUNE_MEASDATA_CORRECT_GRAY* grey,
                               KMTUNE_CALDATA_CORRECT* out)
{
    if (!primaries || !grey || !out)
        return KMTUNE_ERR_BAD_ARGUMENT;
    return TuneBackend::current()->correct(*primaries, *grey, *out);
}

} // extern "C"
