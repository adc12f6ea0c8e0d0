/*
 * Reads a monitor's look-up tables, converts curves to and from the byte-array format, and
 * measures the monitor's white with its front sensor. Failures of the table reads are thrown as
 * twerror_exception, whereas the measurement returns a code and always puts the sensor back once
 * it was opened. Some negative monitor codes are tolerated: they throw nothing, and where a last
 * read is reported they come back as DXC_E_TIMEOUT.
 */
#include "calutils/CalibrationUtils.h"

#include "TWResultCodes.h"
#include "dxc/DxcResultCodes.h"
#include "meterhub/MeterHub.h"
#include "patch/CommonDoerDelegate.h"
#include "tseq/MCResultCodes.h"
#include "twbase/dxerror_exception.h"
#include "twbase/twerror_exception.h"
#include "vora/ErrorCode.h"
#include "vora/FlexByteArray.h"

namespace {

// A double of the codec: its digits and its fixed-point value, two int32.
constexpr unsigned long kDoubleBytes = 8;

// dxIsFailure decides, not the sign, so a tolerated negative code passes through here.
void checkMonitor(int32_t result)
{
    if (dxIsFailure(result))
        throw twerror_exception(TWCode::kMonitorFailure);
}

// The answer of the last read: its value, the tolerated codes as DXC_E_TIMEOUT.
int32_t lastRead(int32_t result)
{
    checkMonitor(result);
    return result < 0 ? DXC_E_TIMEOUT : result;
}

// Preset mode 10 has its own set of channels: 1, 2, 3 become 5, 6, 7.
int32_t channelOf(int channel, const DxCtrlPresetMode& mode) { return mode.number == 10 ? channel + 4 : channel; }

// The limit is that of an int32 holding six decimals, about 2147.48. A value of 2147 fits as
// 2147000000, while 2148 does not.
bool overflows(const colour& c)
{
    const double limit = 2147483647.0;
    return c.X * 1000000.0 > limit || c.Y * 1000000.0 > limit || c.Z * 1000000.0 > limit;
}

// One reading of the front sensor; 0, or the code of a failed reading.
uint32_t readOnce(void* device, colour* reading)
{
    *reading = colour{};
    // Any negative code is a reading that did not happen, the tolerated ones included.
    if (MDMeasureXYZ(device, reading) < 0)
        return TWCode::kSensorFailure;
    if (overflows(*reading))
        return static_cast<uint32_t>(MCCode::BadReading);
    return 0;
}

} // namespace

// Appends to the three vectors without clearing them. Asking for 1024 gives 1024 values only on a
// monitor with 10-bit tables; otherwise 256 per channel are added, so callers must go by the
// resulting size.
void GetCurrentLut(const std::string& serial, const std::string& product, unsigned size, DxCtrlPresetMode mode,
                   std::vector<double>& r, std::vector<double>& g, std::vector<double>& b)
{
    const char* s = serial.c_str();
    const char* p = product.c_str();
    if (size == 1024 && DxCtrlSupportedLUT10bit(s, p)) {
        // Read into temporaries first, so a failed read throws before the caller's vectors are
        // changed.
        std::vector<double> tr(1024, 0.0), tg(1024, 0.0), tb(1024, 0.0);
        checkMonitor(DxCtrlGetLUT10bit(s, p, tr.data(), tg.data(), tb.data()));
        r.insert(r.end(), tr.begin(), tr.end());
        g.insert(g.end(), tg.begin(), tg.end());
        b.insert(b.end(), tb.begin(), tb.end());
        return;
    }
    std::vector<double>* out[3] = {&r, &g, &b};
    for (int c = 0; c < 3; ++c) {
        double table[256] = {};
        checkMonitor(DxCtrlGetLUT(s, p, channelOf(c + 1, mode), table, nullptr));
        out[c]->insert(out[c]->end(), table, table + 256);
    }
}

// A null pointer skips its channel. Failures on any channel throw, but a tolerated code is
// reported for the blue channel alone, and without b the result is 0.
int32_t GetCurrentLut(const std::string& serial, const std::string& product, DxCtrlPresetMode mode, double r[256],
                      double g[256], double b[256])
{
    const char* s = serial.c_str();
    const char* p = product.c_str();
    if (r)
        checkMonitor(DxCtrlGetLUT(s, p, channelOf(1, mode), r, nullptr));
    if (g)
        checkMonitor(DxCtrlGetLUT(s, p, channelOf(2, mode), g, nullptr));
    if (!b)
        return 0;
    return lastRead(DxCtrlGetLUT(s, p, channelOf(3, mode), b, nullptr));
}

int32_t GetCurrentLut(const std::string& serial, const std::string& product, double r[1024], double g[1024],
                      double b[1024])
{
    return lastRead(DxCtrlGetLUT10bit(serial.c_str(), product.c_str(), r, g, b));
}

std::vector<double> GetTRCFromByteArray(vora::FlexByteArray& bytes)
{
    std::vector<double> curve;
    const int count = bytes.readInt();
    // Checked before reserving, so a wrong count cannot request a huge allocation. With 100 bytes
    // left, at most 100 / 8 = 12 values are accepted; a larger, zero or negative count gives an
    // empty curve.
    if (count <= 0 || static_cast<unsigned long>(count) > bytes.bytesAvailable() / kDoubleBytes)
        return curve;
    curve.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i)
        curve.push_back(bytes.readDouble());
    return curve;
}

void WriteLUTToByteArray(const std::vector<double>& lut, vora::FlexByteArray& bytes)
{
    bytes.writeInt(static_cast<int>(lut.size()));
    for (double v : lut)
        bytes.writeDouble(v, 9);
}

// Averages three sensor readings of a full white patch. The first failure is kept and skips the
// later steps, but control still reaches the closing block at the end. The output stays zero
// unless everything succeeded.
int32_t MeasureWhiteWithIFS(const std::string& serial, const std::string& product, CommonDoerDelegate* doer,
                            colour* out)
{
    if (!out)
        return static_cast<int32_t>(vora::kErrorGeneral);
    out->X = out->Y = out->Z = 0;
    void* hid = nullptr;
    void* device = nullptr;
    uint32_t failure = 0;
    // The order matters: the sensor is opened only with a handle that was read successfully, and
    // an open that yields no device counts as a failure.
    if (dxReadFailed(DxCtrlGetHIDHandle(serial.c_str(), product.c_str(), &hid)) ||
        MDOpenWithHIDHandle(hid, &device) < 0 || !device)
        failure = vora::kErrorGeneral;
    if (!failure && (!doer || !doer->setupHardwarePatch(serial, product, device, false)))
        failure = vora::kErrorGeneral;
    double X = 0, Y = 0, Z = 0;
    if (!failure) {
        colour white{};
        white.red = white.green = white.blue = 1.0;
        if (!doer->showColorPatch(white))
            failure = vora::kErrorGeneral;
    }
    if (!failure) {
        // The arm must be out before the first reading, and the patch is already showing by then.
        MDTakeOutArm(device);
        for (int n = 0; n < 3 && !failure; ++n) {
            colour reading;
            // A failed reading ends the loop after its values are added; the sums are then not
            // used.
            failure = readOnce(device, &reading);
            X += reading.X;
            Y += reading.Y;
            Z += reading.Z;
        }
    }
    // A white below zero, or without any light, is no white the front sensor saw.
    if (!failure && (X < 0 || Y <= 0 || Z < 0))
        failure = TWCode::kSensorFailure;
    if (!failure) {
        out->X = X / 3.0;
        out->Y = Y / 3.0;
        out->Z = Z / 3.0;
    }
    // Tests the device rather than the failure code, so the sensor is put back and closed after a
    // failed setup, patch or reading too.
    if (device) {
        MDTakeInArm(device);
        MDClose(&device);
    }
    return static_cast<int32_t>(failure);
}
