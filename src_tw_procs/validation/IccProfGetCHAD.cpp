/*
 * Reads the profile's own adaptation tag first and computes a Bradford matrix from the media white
 * only when that read fails, so an error code from the profile library is that of the second read.
 */
#include "validation/IccProfGetCHAD.h"

#include "colour_utils.h"
#include "profilekit/ProfileKit.h"

int32_t IccProf_GetCHAD(int32_t profile, matrixtmp<double>* matrix)
{
    double probe[8];
    if (!matrix || matrix->copyToArray(probe, 8))
        return 1;
    double tag[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    if (IccProfGetCHADtag(profile, tag) == IccProfErrNone) {
        *matrix = matrixtmp<double>(tag, 3, 3);
        return 0;
    }
    colour media{};
    const IccProfError read = IccProfGetWTPTtag(profile, &media.X, &media.Y, &media.Z);
    if (read != IccProfErrNone)
        return static_cast<int32_t>(read);
    *matrix = Colour_CalcChadMatrix(Colour_D50(1.0), media, Colour_BradfordMatrix());
    return 0;
}
