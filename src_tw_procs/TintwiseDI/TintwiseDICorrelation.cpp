// The correlation helpers of TintwiseDIUtil: which reference sensor the built-in sensor follows, and since when.
#include "TintwiseDI/CorrelationInfo.h"
#include "TintwiseDI/TintwiseDIUtil.h"

#include "meterfix/MeterFix.h"
#include "meterhub/MeterHub.h"
#include "monitor/MonitorCall.h"
#include "vora/ErrorCode.h"

namespace TintwiseDIUtil {

namespace {

// What the built-in sensor and the monitor contribute to a correlation's key.
struct BuiltInKey {
    // These three values identify the sensor and the panel revision; latestMatrix leaves the
    // sensor's serial out of its query.
    int32_t deviceId;
    std::string serial;
    uint16_t revision;
};

// The two kinds of correlation differ only in these three calls.
struct CorrelationKind {
    // The newest correlation's id for the key, 0 when there is none.
    unsigned (*latest)(const BuiltInKey& builtIn, int32_t referenceID, const std::string& referenceSerial,
                       const std::string& serial, const std::string& product);
    // Both functions return a status that the callers check; the date itself comes back through
    // the pointer.
    int32_t (*date)(unsigned id, MDSensorDate* date);
    // An id of 0 is passed as well, both when no reference is asked for and when no correlation
    // was found.
    int32_t (*apply)(void* sensor, uint32_t id);
};

// The query takes the product before the monitor's serial, the reverse of this function's own
// parameters. The id starts at 0, so a query that stores nothing is taken as no correlation.
unsigned latestData(const BuiltInKey& builtIn, int32_t referenceID, const std::string& referenceSerial,
                    const std::string& serial, const std::string& product)
{
    unsigned id = 0;
    MDGetLatestCorrelationID(builtIn.deviceId, builtIn.serial.c_str(), referenceID, referenceSerial.c_str(),
                             product.c_str(), serial.c_str(), builtIn.revision, &id);
    return id;
}

// A matrix is looked up without the built-in sensor's serial and without the monitor's, so it is
// not tied to one unit. The unnamed parameter only keeps the signature that
// CorrelationKind::latest asks for.
unsigned latestMatrix(const BuiltInKey& builtIn, int32_t referenceID, const std::string& referenceSerial,
                      const std::string&, const std::string& product)
{
    unsigned id = 0;
    MDGetLatestCorrelationMatrixID(builtIn.deviceId, referenceID, referenceSerial.c_str(), product.c_str(),
                                   builtIn.revision, &id);
    return id;
}

// The three functions in a row belong together: an id found by one kind's query has to go to the
// same kind's date and apply calls.
const CorrelationKind kData = {latestData, MDGetCorrelationDataDate, MDApplyCorrelationCorrection};
const CorrelationKind kMatrix = {latestMatrix, MDGetCorrelationMatrixDate, MDApplyCorrelationMatrix};

// The monitor's built-in sensor, open while this lives.
class OpenBuiltInSensor {
public:
    // The HID handle comes from the monitor library and is only borrowed to open the sensor;
    // handle_ is the one this class closes.
    OpenBuiltInSensor(const char* s, const char* p)
    {
        void* hid = nullptr;
        dxCheckRead(DxCtrlGetHIDHandle(s, p, &hid));
        dxCheckRead(MDOpenWithHIDHandle(hid, &handle_));
    }
    // Covers the ways out that do not reach close(). The status is dropped here, as a destructor
    // has no way to report it.
    ~OpenBuiltInSensor()
    {
        if (handle_)
            MDClose(&handle_);
    }
    // A copy would hold the same handle, and both destructors would close it.
    OpenBuiltInSensor(const OpenBuiltInSensor&) = delete;
    OpenBuiltInSensor& operator=(const OpenBuiltInSensor&) = delete;

    BuiltInKey key(const char* s, const char* p) const
    {
        // The serial may come back as null, which a std::string must not be built from; it becomes
        // an empty string.
        const char* serial = MDGetSerialNumber(handle_);
        const int32_t revision = DxCtrlGetPanelRevision(s, p);
        // The revision's return value doubles as a status, so it is checked at full width before
        // being cut to 16 bits.
        dxCheckRead(revision);
        return {MDGetDeviceID(handle_), serial ? serial : "", static_cast<uint16_t>(revision)};
    }
    void* handle() const { return handle_; }
    // Unlike the destructor, this checks the status, so a failed close makes the surrounding call
    // fail too.
    void close() { dxCheck(MDClose(&handle_)); }

private:
    void* handle_ = nullptr;
};

// The date is checked before info is touched. Seconds are set to 0, so the time is good to the
// minute.
void takeDate(const CorrelationKind& kind, unsigned id, CorrelationInfo* info)
{
    MDSensorDate date{};
    dxCheckRead(kind.date(id, &date));
    info->year = static_cast<int16_t>(date.year);
    info->month = date.month;
    info->day = date.day;
    info->hour = date.hour;
    info->minute = date.minute;
    info->second = 0;
}

// A reference of 0 returns success before info is even looked at, so info may be null in that case
// and is left unchanged otherwise.
int getInfo(const CorrelationKind& kind, const std::string& serial, const std::string& product, int32_t referenceID,
            const std::string& referenceSerial, CorrelationInfo* info)
{
    if (referenceID == 0)
        return 0;
    if (!info)
        return static_cast<int32_t>(vora::kErrorInvalidArgument);
    return monitorCall([&] {
        const char* s = serial.c_str();
        const char* p = product.c_str();
        OpenBuiltInSensor sensor(s, p);
        const unsigned id = kind.latest(sensor.key(s, p), referenceID, referenceSerial, serial, product);
        // Works on a copy, which replaces *info only after the sensor has been closed; a failure
        // on the way leaves the caller's data as it was.
        CorrelationInfo found = *info;
        // With no correlation the id is 0 and the date query fails.
        takeDate(kind, id, &found);
        found.referenceSensorID = referenceID;
        found.referenceSensorSerial = referenceSerial;
        sensor.close();
        *info = found;
        return 0;
    });
}

// Writes straight into *info, unlike getInfo: the reference is recorded first and taken back only
// if no correlation turns up for it.
int setInfo(const CorrelationKind& kind, const std::string& serial, const std::string& product, int32_t referenceID,
            const std::string& referenceSerial, CorrelationInfo* info)
{
    if (!info)
        return static_cast<int32_t>(vora::kErrorInvalidArgument);
    info->referenceSensorID = referenceID;
    info->referenceSensorSerial = referenceSerial;
    return monitorCall([&] {
        const char* s = serial.c_str();
        const char* p = product.c_str();
        OpenBuiltInSensor sensor(s, p);
        if (referenceID != 0) {
            const unsigned id = kind.latest(sensor.key(s, p), referenceID, referenceSerial, serial, product);
            // Applied even when the id is 0, so the sensor does not go on using an earlier
            // correlation while info reports none.
            dxCheck(kind.apply(sensor.handle(), id));
            // The date is asked for only with a real id, as the query fails for 0.
            if (id != 0) {
                takeDate(kind, id, info);
            } else {
                info->referenceSensorID = 0;
                info->referenceSensorSerial.clear();
            }
        } else {
            // The date members of info are left as they were on this path.
            dxCheck(kind.apply(sensor.handle(), 0));
        }
        sensor.close();
        return 0;
    });
}

} // namespace

// The four public functions differ only in the table and direction they pass on; the rules on null
// and on reference 0 are in getInfo and setInfo.
int GetCorrelationInfo(const std::string& serial, const std::string& product, int32_t referenceID,
                       const std::string& referenceSerial, CorrelationInfo* info)
{
    return getInfo(kData, serial, product, referenceID, referenceSerial, info);
}

int SetCorrelationInfo(const std::string& serial, const std::string& product, int32_t referenceID,
                       const std::string& referenceSerial, CorrelationInfo* info)
{
    return setInfo(kData, serial, product, referenceID, referenceSerial, info);
}

int GetCorrelationMatrixInfo(const std::string& serial, const std::string& product, int32_t referenceID,
                             const std::string& referenceSerial, CorrelationInfo* info)
{
    return getInfo(kMatrix, serial, product, referenceID, referenceSerial, info);
}

int SetCorrelationMatrixInfo(const std::string& serial, const std::string& product, int32_t referenceID,
                             const std::string& referenceSerial, CorrelationInfo* info)
{
    return setInfo(kMatrix, serial, product, referenceID, referenceSerial, info);
}

} // namespace TintwiseDIUtil
