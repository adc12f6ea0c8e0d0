/*
 * Corrects a list of XYZ colours one by one and answers with a status, a count and the colours in
 * request order. The request holds an int, a string and a short, which together select the
 * corrector, then a count and the triples. A request that fails the size check gets an error
 * status and a count of 0.
 */
#include "utility/FlexTWColorSensorGet10DegCorrectedXYZ.h"

#include <cstdint>
#include <string>
#include <vector>

#include "RequestArgs.h"
#include "huecalc/huecalc.h"
#include "meterfix/MeterFix.h"
#include "utility/TWUtilityFunctions.h"
#include "vora/ErrorCode.h"

namespace {

// X, Y and Z, each a fixed-point double of two ints.
constexpr std::size_t kColourBytes = 3 * 8;

} // namespace

bool FlexTWColorSensorGet10DegCorrectedXYZ::operator()(void* mediator, const unsigned char* data, unsigned long len)
{
    vora::FlexByteArray args(data, static_cast<unsigned>(len));
    const int32_t a = args.readInt();
    const std::string b = args.readString();
    const int16_t c = args.readShort();
    // The cast keeps counts above 32767 usable: 0xFFFF reads as the short -1 and becomes 65535.
    const uint16_t count = static_cast<uint16_t>(args.readShort());
    // The peer's count is judged against the values actually sent (three doubles each) before any
    // is read; a request that does not read whole corrects nothing.
    if (args.shortRead() || !countFits(args, count, kColourBytes, count)) {
        vora::FlexByteArray reply;
        reply.writeInt(static_cast<int32_t>(vora::kErrorInvalidArgument));
        reply.writeShort(0);
        SendUtilityReply(mediator, "ReturnFlexTWColorSensorGet10DegCorrectedXYZ", reply);
        return false;
    }

    int32_t result = 0;
    std::vector<colour> list;
    list.reserve(count);
    for (unsigned i = 0; i < count; ++i) {
        colour value{};
        value.X = args.readDouble();
        value.Y = args.readDouble();
        value.Z = args.readDouble();
        Colour_XYZ2xy(&value);
        void* corrector = MDGet10DegCorrectorFor2DegCorrectedMeasurement(a, b.c_str(), c);
        // Without a corrector the value counts as failed and stays as it was sent.
        const int32_t step =
            corrector ? MDCorrectMeasuredValue(corrector, value, &value) : static_cast<int32_t>(vora::kErrorGeneral);
        // Added even after a failure, so the count in the reply matches the triples that follow.
        list.push_back(value);
        // One failed value marks the whole reply, and a later success does not clear it.
        if (step == static_cast<int32_t>(vora::kErrorGeneral))
            result = step;
    }

    vora::FlexByteArray reply;
    reply.writeInt(result);
    reply.writeShort(static_cast<short>(count));
    for (const colour& value : list) {
        reply.writeDouble(value.X, 6);
        reply.writeDouble(value.Y, 6);
        reply.writeDouble(value.Z, 6);
    }
    SendUtilityReply(mediator, "ReturnFlexTWColorSensorGet10DegCorrectedXYZ", reply);
    return false;
}
