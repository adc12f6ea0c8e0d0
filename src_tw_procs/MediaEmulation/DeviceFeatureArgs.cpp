/*
 * Reads fifteen doubles and then four counted level tables, in request order, into vectors the
 * object owns, and points the feature record at them.
 */
#include "MediaEmulation/DeviceFeatureArgs.h"

#include "RequestArgs.h"

namespace {

// The bytes of one table entry: an int32 and a double of two int32.
constexpr std::size_t kEntryBytes = 4 + 8;

} // namespace

bool DeviceFeatureArgs::read(vora::FlexByteArray& args)
{
    double* triples[5] = {feature_.red, feature_.green, feature_.blue, feature_.white, feature_.black};
    for (double* t : triples)
        for (int i = 0; i < 3; ++i)
            t[i] = args.readDouble();
    VSUBPIXEL_TONE_TABLE* tables[4] = {&feature_.redTone, &feature_.greenTone, &feature_.blueTone, &feature_.fourth};
    for (int t = 0; t < 4; ++t) {
        const int32_t count = args.readInt();
        // The count is checked before the resize, so a negative or oversized one allocates
        // nothing.
        if (args.shortRead() || !countFits(args, count, kEntryBytes, kMaxLevels))
            return false;
        levels_[t].resize(static_cast<std::size_t>(count));
        values_[t].resize(static_cast<std::size_t>(count));
        for (int32_t i = 0; i < count; ++i) {
            levels_[t][i] = args.readInt();
            values_[t][i] = args.readDouble();
        }
        // The pointers are taken after the resize, which may move the elements; a later read on
        // the same object sets them again.
        tables[t]->count = count;
        tables[t]->levels = levels_[t].data();
        tables[t]->values = values_[t].data();
    }
    return !args.shortRead();
}
