#include "utility/FlexTWColorSensorGet10DegCorrectedXYZ.h"

#include <cstdint>
#include <string>
#include <vector>

#include "huecalc/huecalc.h"
#include "meterfix/MeterFix.h"
#include "utility/TWUtilityFunctions.h"
#include "vora/ErrorCode.h"

bool FlexTWColorSensorGet10DegCorrectedXYZ::operator()(void* mediator, const unsigned char* data, unsigned long len)
{
    vora::FlexByteArray args(data, static_cast<unsigned>(len));
    const int32_t a = args.readInt();
    const std::string b = args.readString();
    const int16_t c = args.readShort();
    const uint16_t count = static_cast<uint16_t>(args.readShort());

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
        const int32_t step =
            corrector ? MDCorrectMeasuredValue(corrector, value, &value) : static_cast<int32_t>(vora::kErrorGeneral);
        list.push_back(value);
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
