/*
 * Decodes the byte stream that loads a validation job, field by field in wire order: the common
 * setup, then either the RGB branch or the CMYK branch with its viewer. Each branch checks the
 * patch count before it reads patches, and the CMYK branch also checks that the chart has enough
 * cells. Work happens on a local record, which is moved to the caller only after the last
 * short-read check, so a refused request leaves the caller's record as it was.
 */
#include "validation/ValidationJobRecord.h"

#include <cstdint>

#include "RequestArgs.h"

namespace {

// A real on the wire: its digit count and its scaled value.
const std::size_t kRealBytes = 8;
// Three drive values and X, Y, Z: 48 bytes a patch.
const std::size_t kRGBPatchBytes = 6 * kRealBytes;
// Four inks and L, a, b: 56 bytes a patch.
const std::size_t kCMYKPatchBytes = 7 * kRealBytes;
// Ids above this show the chart document, cropped to one cell a patch.
const unsigned kLastEditorId = 198;

bool chartHoldsPatches(const MonitorCMYKValidator::Viewer& v, std::size_t patches)
{
    if (v.applicationId <= kLastEditorId)
        return true;
    // Multiplied in 64 bits because 65536 rows by 65536 columns would wrap to 0 in 32 bits and
    // refuse a chart that is large enough.
    return v.rows > 0 && v.columns > 0 && static_cast<uint64_t>(v.rows) * v.columns >= patches;
}

} // namespace

bool ValidationJobRecord::read(vora::FlexByteArray& args, ValidationJobRecord* out)
{
    ValidationJobRecord r;
    MonitorValidator::Setup& s = r.setup;
    s.serial = args.readString();
    s.product = args.readString();
    r.sensorText = args.readString();
    s.correctionType = args.readInt();
    s.correlationIndex = static_cast<unsigned>(args.readInt());
    s.correlationMatrixIndex = static_cast<unsigned>(args.readInt());
    s.correlationWhite.Y = args.readDouble();
    s.correlationWhite.x = args.readDouble();
    s.correlationWhite.y = args.readDouble();
    s.extraCorrectionIndex = static_cast<unsigned>(args.readInt());
    s.viewerX = args.readInt();
    s.viewerY = args.readInt();
    s.screenId = args.readString();
    const std::string kind = args.readString();
    const int32_t count = args.readInt();
    r.rgb = kind == "RGB";
    // Single reads are not checked, so this stops a cut header before its kind and count steer the
    // branches below.
    if (args.shortRead())
        return false;

    if (r.rgb) {
        r.referenceWhite.X = args.readDouble();
        r.referenceWhite.Y = args.readDouble();
        r.referenceWhite.Z = args.readDouble();
        if (!countFits(args, count, kRGBPatchBytes, kMaxPatches))
            return false;
        for (int32_t i = 0; i < count; ++i) {
            colour p{};
            p.red = args.readDouble();
            p.green = args.readDouble();
            p.blue = args.readDouble();
            p.X = args.readDouble();
            p.Y = args.readDouble();
            p.Z = args.readDouble();
            s.patches.push_back(p);
        }
    } else {
        if (!countFits(args, count, kCMYKPatchBytes, kMaxPatches))
            return false;
        for (int32_t i = 0; i < count; ++i) {
            colour p{};
            // Inks arrive in percent and are kept as fractions: 40 becomes 0.4. L, a and b stay
            // unscaled.
            p.cyan = args.readDouble() / 100.0;
            p.magenta = args.readDouble() / 100.0;
            p.yellow = args.readDouble() / 100.0;
            p.black = args.readDouble() / 100.0;
            p.L = args.readDouble();
            p.a = args.readDouble();
            p.b = args.readDouble();
            s.patches.push_back(p);
        }
        MonitorCMYKValidator::Viewer& v = r.viewer;
        v.chartDocument = args.readString();
        v.cellWidth = args.readDouble();
        v.cellHeight = args.readDouble();
        v.rows = static_cast<unsigned>(args.readInt());
        v.columns = static_cast<unsigned>(args.readInt());
        v.applicationId = static_cast<unsigned>(args.readInt());
        v.x = args.readInt();
        v.y = args.readInt();
        v.width = args.readInt();
        v.height = args.readInt();
        v.adaptation = args.readInt();
        if (!chartHoldsPatches(v, s.patches.size()))
            return false;
    }
    if (args.shortRead())
        return false;
    *out = std::move(r);
    return true;
}
