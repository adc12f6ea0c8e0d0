// The correlation writers: the newest correlation matrix or correction for the monitor's built-in sensor, or none.
#include <cstdint>
#include <string>

#include "TWResultCodes.h"
#include "calsession/CalibrationTargetWriters.h"
#include "dxc/DxCtrl.h"
#include "meterfix/MeterFix.h"
#include "meterhub/MeterHub.h"
#include "twbase/dxerror_exception.h"
#include "vora/ErrorCode.h"

namespace {

// The monitor's built-in sensor, closed whatever happens while it is open.
class BuiltInSensor {
public:
    // Opens in two steps, the monitor's HID handle and then the sensor on it; a failure of either
    // throws, so setCorrelation never works with a half-open sensor.
    BuiltInSensor(const char* serial, const char* product)
    {
        void* hid = nullptr;
        dxCheckRead(DxCtrlGetHIDHandle(serial, product, &hid));
        dxCheck(MDOpenWithHIDHandle(hid, &handle_));
    }
    ~BuiltInSensor()
    {
        if (handle_)
            MDClose(&handle_);
    }
    BuiltInSensor(const BuiltInSensor&) = delete;
    BuiltInSensor& operator=(const BuiltInSensor&) = delete;
    void* handle() const { return handle_; }

private:
    void* handle_ = nullptr;
};

enum class Kind { Matrix, Correction };

// Shared body of both writers. Reference -1 means no change and ends the section there, with no
// text after it; 0 clears the sensor; any other value looks up the newest data for that reference.
// The text is read before the sensor is opened, so the request stands past this section even when
// a monitor call then fails.
int32_t setCorrelation(Kind kind, const char* serial, const char* product, vora::FlexByteArray& request)
{
    const int32_t reference = request.readInt();
    if (reference == -1)
        return 0;
    const std::string referenceText = request.readString();
    try {
        BuiltInSensor sensor(serial, product);
        auto apply = [&](unsigned id) {
            dxCheck(kind == Kind::Matrix ? MDApplyCorrelationMatrix(sensor.handle(), id)
                                         : MDApplyCorrelationCorrection(sensor.handle(), id));
        };
        if (reference == 0) {
            apply(0);
            return 0;
        }
        const MDDeviceID device = MDGetDeviceID(sensor.handle());
        const uint16_t revision = static_cast<uint16_t>(DxCtrlGetPanelRevision(serial, product));
        // Stays 0 when the search finds nothing: the sensor is then cleared and the caller gets
        // vora::kErrorNoData. If it finds 12, say, 12 is applied and the result is 0.
        unsigned id = 0;
        if (kind == Kind::Matrix) {
            MDGetLatestCorrelationMatrixID(device, reference, referenceText.c_str(), product, revision, &id);
        } else {
            // Besides the reference, a correction is looked up by the serial numbers of this
            // sensor and monitor, a matrix only by device, product and panel revision. A null
            // sensor serial becomes empty text.
            const char* sensorSerial = MDGetSerialNumber(sensor.handle());
            MDGetLatestCorrelationID(device, sensorSerial ? sensorSerial : "", reference, referenceText.c_str(),
                                     product, serial, revision, &id);
        }
        // No data found leaves the sensor cleared.
        apply(id);
        return id != 0 ? 0 : static_cast<int32_t>(vora::kErrorNoData);
    } catch (const dxerror_exception&) {
        return static_cast<int32_t>(TWCode::kMonitorFailure);
    }
}

} // namespace

int32_t SetCorrelationMatrix(const char* serial, const char* product, vora::FlexByteArray& request)
{
    return setCorrelation(Kind::Matrix, serial, product, request);
}

int32_t SetCorrelationCorrection(const char* serial, const char* product, vora::FlexByteArray& request)
{
    return setCorrelation(Kind::Correction, serial, product, request);
}
