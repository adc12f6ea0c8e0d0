// The exported colorimeter functions: open and close, identity, laser, precision and the stored calibrations.
#include <cstdio>
#include <cstring>
#include <new>

#include "ORBITA/ORBITA.h"
#include "OrbitaInternal.h"
#include "OrbitaState.h"
#include "PR84ResultCodes.h"

using namespace orbita;

namespace {

// Placeholder for values[0], which ORBITAgettemp reports. Absolute zero in degrees Celsius cannot
// be taken for a real reading, so it shows that nothing has been measured since the open.
constexpr float kNoTemperature = -273.15f;
// The device numbers user calibrations from 256; this interface from 8.
constexpr int kUserIndexShift = 248;
// Size of the name and serial buffers in bytes, terminator included, so a name has at most 19
// characters.
constexpr int kNameLength = 20;

// For failures in ORBITAopen before the object enters the live table, so there is no entry to
// erase. A message that prints *handle must come first, because it is zeroed here.
void discard(CColorMouse* mouse, ORBITAdevhdl* handle)
{
    delete mouse;
    *handle = 0;
}

// Maps this interface's index to the device's combined numbering: 3 stays 3, while 9 becomes 9 +
// 248 = 257. queryCurrent does the reverse, so the two must change together.
int deviceIndex(std::uint16_t index) { return index < ORBITA_INTERNAL_CALS ? index : index + kUserIndexShift; }

// The text lives inside the CColorMouse object, so the pointer must not be used after the object
// is deleted.
const char* serial(CColorMouse* mouse) { return mouse->iPR84GetIntSerialNumber(); }

// The combined index the device reports as active, in this interface's numbering.
int queryCurrent(CColorMouse* mouse, std::uint16_t* index)
{
    PR84_CHANGE_ACTIVE_COMBICAL query{};
    // Mode 0 asks for the active index, where ORBITAselectdevicecal uses mode 1 to set it. The
    // same record brings the answer back: a reported 257 becomes 257 - 248 = 9. On an error *index
    // is left untouched.
    query.mode = 0;
    query.index = 0;
    int rc = mouse->iPR84ChangeActiveCombiCal(&query);
    if (rc != 0)
        return rc;
    log2("internal index %d.\n", query.index);
    *index =
        query.index < ORBITA_INTERNAL_CALS ? query.index : static_cast<std::uint16_t>(query.index - kUserIndexShift);
    return 0;
}

// Searches the user calibrations for the first whose name contains JUST, in capitals, and records
// its index as the ambient one. A name that cannot be read is skipped, so one bad slot does not
// end the search.
void findAmbient(ORBITAdevhdl handle)
{
    for (std::uint16_t index = ORBITA_INTERNAL_CALS; index < ORBITA_CAL_COUNT; ++index) {
        char name[kNameLength] = {};
        if (ORBITAgetdevicecalname(handle, index, name) != 0)
            continue;
        if (std::strstr(name, "JUST") != nullptr) {
            state().ambcal = index;
            return;
        }
    }
}

// Writes (load) or reads a user calibration; the caller's record is only changed by a read.
int userCalibration(const char* function, ORBITAdevhdl handle, std::uint16_t index, PR84_EXTENDED_USER_CALIBRATION* cal,
                    bool load)
{
    CColorMouse* mouse = device(handle);
    if (mouse == nullptr)
        return ORBITA_ERR_HANDLE;
    if (cal == nullptr)
        return ORBITA_ERR_RANGE;
    if (index < ORBITA_INTERNAL_CALS || index >= ORBITA_CAL_COUNT) {
        log1("%s: Device %s, index %d out of range.\n", function, serial(mouse), index);
        return ORBITA_ERR_RANGE;
    }
    log1("%s: Device %s, index %d.\n", function, serial(mouse), index);
    // The device commands count user slots from 0, so index 8 becomes slot 0. The range check
    // above keeps the subtraction from going negative.
    const auto slot = static_cast<std::uint8_t>(index - ORBITA_INTERNAL_CALS);
    // A read uses the single command with its read flag at 1; a load uses the composite operation.
    int rc =
        load ? mouse->iPR84LoadExtendedUserCalibration(cal, slot) : mouse->iChangeExtendedUserCalibration(cal, slot, 1);
    if (rc != 0) {
        log1("%s: Device %s, error %d.\n", function, serial(mouse), rc);
        return deviceCode(rc);
    }
    return ORBITA_OK;
}

} // namespace

extern "C" {

int ORBITAopen(ORBITAdevhdl* handle, int level)
{
    if (handle == nullptr)
        return ORBITA_ERR_RANGE;
    OrbitaState& s = state();
    // Level 1 sets the first debug flag, 2 or more sets both. Level 0 leaves them as they are, so
    // it does not undo the level of an earlier open.
    if (level != 0)
        s.enableDbg = 1;
    if (level > 1)
        s.extEnableDbg = 1;

    s.results.values[0] = kNoTemperature;
    // The nothrow form gives null when memory runs out, which becomes ORBITA_ERR_CREATE instead of
    // an exception crossing the C interface.
    s.mouse = new (std::nothrow) CColorMouse();
    if (s.mouse == nullptr) {
        log1("ORBITAopen: error initializing API %s.\n", kApiVersion);
        return ORBITA_ERR_CREATE;
    }
    CColorMouse* mouse = s.mouse;
    *handle = newHandle();
    mouse->vClosePort();

    int count = 0;
    // An array rather than a pointer to a literal, because the calls below take a non-const char*.
    // Both open attempts get this same buffer.
    char description[] = "ORBITA";
    int rc = mouse->iPR84GetNumberColorMouseUSB(&count, description);
    if (rc != 0) {
        log1("ORBITAopen: ORBITAdevhdl %ld, an error %d occured.\n", *handle, rc);
        discard(mouse, handle);
        return deviceCode(rc);
    }
    // The search count is taken to leave out devices already open, so the total is the sum: 1
    // found with 2 open is logged as 3.
    log1("ORBITAopen: API %s, found %d devices, %d already open.\n", kApiVersion, count + s.numMouse, s.numMouse);
    if (count == 0) {
        log1("ORBITAopen: no ORBITA found.\n");
        discard(mouse, handle);
        return ORBITA_ERR_HANDLE;
    }

    rc = mouse->iPR84OpenUSBPort(description);
    if (rc != 0) {
        log2("ORBITAopen: ORBITAdevhdl %ld, communication with device failed with error %d, retrying...\n", *handle,
             rc);
        // The port is closed before the second and last attempt, 100 ms later. The caller's result
        // depends on that attempt alone; the first error is just logged.
        mouse->vClosePort();
        Sleep(100);
        rc = mouse->iPR84OpenUSBPort(description);
        if (rc != 0) {
            log1("ORBITAopen: ORBITAdevhdl %ld, retry communication with device failed with error %d.\n", *handle, rc);
            discard(mouse, handle);
            return rc == kPR84NoStartByte ? ORBITA_ERR_NO_REPLY : deviceCode(rc);
        }
    }
    s.numMouse++;
    // The handle must be in the table before findAmbient runs, because that goes through the
    // exported ORBITAgetdevicecalname, which resolves the handle with device().
    s.live[*handle] = mouse;

    int major = 0, minor = 0, patch = 0;
    rc = mouse->iPR84GetExtenedVersionNumber(&major, &minor, &patch);
    if (rc != 0) {
        log1("ORBITAgetfirmwareversion: ORBITAdevhdl %ld, error %d.\n", *handle, rc);
        return deviceCode(rc);
    }

    // Must precede the choice of basecal, which compares the active index with ambcal.
    // ORBITAsetambient(handle, 0) returns to basecal, so the ambient calibration is not accepted
    // for it: with ambcal 9, an active 3 is kept, but an active 9 or a failed query gives 0.
    findAmbient(*handle);
    std::uint16_t current = 0;
    if (queryCurrent(mouse, &current) == 0)
        s.basecal = current != s.ambcal ? current : 0;
    else
        s.basecal = 0;

    char version[32];
    std::snprintf(version, sizeof version, "%d.%d.%d", major, minor, patch);
    log1("ORBITAopen: ORBITAdevhdl %ld, serial %s, firmware version %s, open OK.\n", *handle, serial(mouse), version);
    return ORBITA_OK;
}

void ORBITAclose(ORBITAdevhdl handle)
{
    CColorMouse* mouse = device(handle);
    if (mouse == nullptr)
        return;
    log1("ORBITAclose: Device %s, close driver.\n", serial(mouse));
    int available = 0;
    // The laser has to be switched while the object still exists to send the command. A failure
    // here is at most logged, and the close goes on.
    if (mouse->iPR84TestLASERAvailable(&available) == 0) {
        unsigned off = 0;
        if (mouse->iPR84SetLASERState(&off) != 0)
            log1("ORBITAclose: Device %s, could not switch laser.\n", serial(mouse));
    }
    // Erased before the delete, so the table does not hold a pointer to a freed object.
    state().live.erase(handle);
    delete mouse;
    state().numMouse--;
}

// Sends nothing to the device, yet still needs a valid handle. The caller's text must have room
// for kApiVersion and its terminator.
int ORBITAgetapiversion(ORBITAdevhdl handle, char* text)
{
    CColorMouse* mouse = device(handle);
    if (mouse == nullptr)
        return ORBITA_ERR_HANDLE;
    if (text == nullptr)
        return ORBITA_ERR_RANGE;
    std::memcpy(text, kApiVersion, std::strlen(kApiVersion) + 1);
    log1("ORBITAgetapiversion: Device %s, API version %s.\n", serial(mouse), text);
    return ORBITA_OK;
}

int ORBITAgetfirmwareversion(ORBITAdevhdl handle, char* text)
{
    CColorMouse* mouse = device(handle);
    if (mouse == nullptr)
        return ORBITA_ERR_HANDLE;
    if (text == nullptr)
        return ORBITA_ERR_RANGE;
    int major = 0, minor = 0, patch = 0;
    int rc = mouse->iPR84GetExtenedVersionNumber(&major, &minor, &patch);
    if (rc != 0) {
        log1("ORBITAgetfirmwareversion: Device %s, error %d.\n", serial(mouse), rc);
        return deviceCode(rc);
    }
    std::sprintf(text, "%d.%d.%d", major, minor, patch);
    log1("ORBITAgetfirmwareversion: Device %s, firmware version %d.%d.%d\n", serial(mouse), major, minor, patch);
    return ORBITA_OK;
}

int ORBITAgetserial(ORBITAdevhdl handle, char* text)
{
    CColorMouse* mouse = device(handle);
    if (mouse == nullptr)
        return ORBITA_ERR_HANDLE;
    if (text == nullptr)
        return ORBITA_ERR_RANGE;
    // Read into a local buffer first, so the caller's text stays unchanged on an error. The copy
    // takes the string and its terminator, at most 20 bytes.
    char read[kNameLength] = {};
    int rc = mouse->iPR84GetSerialNumber(read);
    if (rc != 0) {
        log1("ORBITAgetserial: Device %s, error %d.\n", serial(mouse), rc);
        return deviceCode(rc);
    }
    std::memcpy(text, read, std::strlen(read) + 1);
    log1("ORBITAgetserial: Device %s, serial %s.\n", serial(mouse), text);
    return ORBITA_OK;
}

// Sends nothing to the device: it returns values[0] of the shared results record as the last
// measurement left it. For a current temperature, measure first.
int ORBITAgettemp(ORBITAdevhdl handle, float* temperature)
{
    CColorMouse* mouse = device(handle);
    if (mouse == nullptr)
        return ORBITA_ERR_HANDLE;
    if (temperature == nullptr)
        return ORBITA_ERR_RANGE;
    *temperature = state().results.values[0];
    log1("ORBITAgettemp: Device %s, %.2f deg C.\n", serial(mouse), *temperature);
    return ORBITA_OK;
}

int ORBITAsetlaser(ORBITAdevhdl handle, int on)
{
    CColorMouse* mouse = device(handle);
    if (mouse == nullptr)
        return ORBITA_ERR_HANDLE;
    log2("ORBITAsetlaser: Device %s, setting to %d.\n", serial(mouse), on);
    int available = 0;
    // The state is set only after this query succeeded. An error from either call lands in the
    // same rc and is reported once below.
    int rc = mouse->iPR84TestLASERAvailable(&available);
    if (rc == 0) {
        // Any nonzero request becomes 1. Within this block the local variable hides the state()
        // function.
        unsigned state = on != 0 ? 1 : 0;
        rc = mouse->iPR84SetLASERState(&state);
    }
    if (rc != 0) {
        log1("ORBITAsetlaser: Device %s, error %d.\n", serial(mouse), rc);
        return deviceCode(rc);
    }
    return ORBITA_OK;
}

void ORBITAsetprecision(ORBITAdevhdl handle, int bits)
{
    CColorMouse* mouse = device(handle);
    if (mouse == nullptr)
        return;
    log1("ORBITAsetprecision: Device %s, setting precision to %d.\n", serial(mouse), bits);
    // Bit 0 is taken over on each call, set or clear. While set, finalAveraging returns 10 in
    // place of 4 or 6, for final measurements and for ORBITAautocal alike.
    state().avgPrecision = (bits & 1) != 0 ? 1 : 0;
    if ((bits & 2) != 0)
        state().intPrecision = 1;
}

int ORBITAgetdevicecalname(ORBITAdevhdl handle, std::uint16_t index, char* name)
{
    CColorMouse* mouse = device(handle);
    if (mouse == nullptr)
        return ORBITA_ERR_HANDLE;
    if (name == nullptr)
        return ORBITA_ERR_RANGE;
    if (index >= ORBITA_CAL_COUNT) {
        log1("ORBITAgetdevicecalname: Device %s, index %d out of range.\n", serial(mouse), index);
        return ORBITA_ERR_RANGE;
    }
    log1("ORBITAgetdevicecalname: Device %s, index %d.\n", serial(mouse), index);
    PR84_ACTIVE_CALIBRATION cal{};
    // User calibrations are requested as type 1 with a slot from 0, so index 9 is type 1, slot 1.
    // Internal ones are type 0 with the index itself.
    bool user = index >= ORBITA_INTERNAL_CALS;
    int rc = mouse->iGetCalibName(&cal, user ? 1 : 0,
                                  static_cast<std::uint8_t>(user ? index - ORBITA_INTERNAL_CALS : index));
    if (rc != 0) {
        log1("ORBITAgetdevicecalname: Device %s, error %d.\n", serial(mouse), rc);
        return deviceCode(rc);
    }
    // Ends the name whatever the device sent, which bounds strlen and limits the copy to the 20
    // bytes a caller must provide.
    cal.name[kNameLength - 1] = '\0';
    std::memcpy(name, cal.name, std::strlen(cal.name) + 1);
    return ORBITA_OK;
}

int ORBITAgetcurrentdevicecal(ORBITAdevhdl handle, std::uint16_t* index)
{
    CColorMouse* mouse = device(handle);
    if (mouse == nullptr)
        return ORBITA_ERR_HANDLE;
    if (index == nullptr)
        return ORBITA_ERR_RANGE;
    // Leaves the log line open for the index printed at the end, which is why the error message
    // starts with a line break.
    log1("ORBITAgetcurrentdevicecal: Device %s, ", serial(mouse));
    std::uint16_t current = 0;
    int rc = queryCurrent(mouse, &current);
    if (rc != 0) {
        log1("\nORBITAgetcurrentdevicecal: Device %s, error %d.\n", serial(mouse), rc);
        return deviceCode(rc);
    }
    *index = current;
    log1("index %d.\n", current);
    return ORBITA_OK;
}

int ORBITAselectdevicecal(ORBITAdevhdl handle, std::uint16_t index)
{
    CColorMouse* mouse = device(handle);
    if (mouse == nullptr)
        return ORBITA_ERR_HANDLE;
    if (index >= ORBITA_CAL_COUNT) {
        log1("ORBITAselectdevicecal: Device %s, index %d out of range.\n", serial(mouse), index);
        return ORBITA_ERR_RANGE;
    }
    log1("ORBITAselectdevicecal: Device %s, index %d.\n", serial(mouse), index);
    OrbitaState& s = state();
    // A normal calibration becomes the base to return to after ambient mode, and its readings are
    // not scaled.
    if (s.ambcal == kNoAmbient || index != s.ambcal) {
        s.basecal = index;
        s.scl = 1.0f;
    } else {
        // Before going ambient, the device is asked what is active, so that leaving ambient mode
        // later restores it. With base 3, ambient 9 and 5 active, the base becomes 5; if the query
        // fails or 9 is already active, it stays 3.
        std::uint16_t current = 0;
        if (queryCurrent(mouse, &current) == 0 && current != s.ambcal && current != s.basecal)
            s.basecal = current;
        s.scl = kAmbientScale;
    }
    PR84_CHANGE_ACTIVE_COMBICAL change{};
    change.mode = 1;
    // Mode 1 makes this a change request, and the index must be in the device's numbering.
    change.index = static_cast<std::uint16_t>(deviceIndex(index));
    log2("internal index %d.\n", change.index);
    int rc = mouse->iPR84ChangeActiveCombiCal(&change);
    if (rc != 0) {
        log1("ORBITAselectdevicecal: Device %s, error %d.\n", serial(mouse), rc);
        return deviceCode(rc);
    }
    return ORBITA_OK;
}

int ORBITAsetambient(ORBITAdevhdl handle, int on)
{
    CColorMouse* mouse = device(handle);
    if (mouse == nullptr)
        return ORBITA_ERR_HANDLE;
    if (on < 0 || on > 1)
        return ORBITA_ERR_RANGE;
    log1("ORBITAsetambient: Device %s, state %d.\n", serial(mouse), on);
    // Without an ambient calibration, ambcal holds the kNoAmbient marker and not an index, so it
    // must not reach the selection below.
    if (on == 1 && state().ambcal == kNoAmbient)
        return ORBITA_ERR_RANGE;
    return ORBITAselectdevicecal(handle, on == 1 ? state().ambcal : state().basecal);
}

int ORBITAloaddevicecal(ORBITAdevhdl handle, std::uint16_t index, PR84_EXTENDED_USER_CALIBRATION* cal)
{
    return userCalibration("ORBITAloaddevicecal", handle, index, cal, true);
}

int ORBITAretrievedevicecal(ORBITAdevhdl handle, std::uint16_t index, PR84_EXTENDED_USER_CALIBRATION* cal)
{
    return userCalibration("ORBITAretrievedevicecal", handle, index, cal, false);
}

} // extern "C"
