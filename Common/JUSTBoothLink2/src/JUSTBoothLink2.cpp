/*
 * Puts a C interface over the process's one current light box. JUSTBoothLink2SetDevice chooses the
 * box by index, trying the D2XX driver first and then the serial port of the same number.
 * Operations reach it through withBox and give 1 when no box is current, while the plain getters
 * answer with an empty string, 0 or null. The serial number and description pointers lead into the
 * box object, so they last only until it is released or replaced.
 */
#include "JUSTBoothLink2/JUSTBoothLink2.h"

#include <algorithm>

#include "JBLDeviceFTD2XX.h"
#include "JBLDeviceInterface.h"
#include "JBLDeviceVCP.h"
#include "JUSTBoothLink2/SerialPortList.h"
#include "ftd2xx/ftd2xx.h"

using jbl::JBLDeviceFTD2XX;
using jbl::JBLDeviceInterface;
using jbl::JBLDeviceVCP;

namespace {

const char EMPTY_STRING[] = "";

JBLDeviceInterface* current() { return JBLDeviceInterface::CurrentDeviceInterface(); }

// The current box's operation, 1 with no box.
template <typename F>
int32_t withBox(F f)
{
    JBLDeviceInterface* box = current();
    return box ? f(*box) : 1;
}

} // namespace

extern "C" {

// Reports the larger of the two enumerations, not their sum, because one index can name a USB
// device or a port: 2 USB boxes and 3 ports give 3. A null count gives 1 even when the enumeration
// worked.
int32_t JUSTBoothLink2GetNumDevice(int32_t* count)
{
    DWORD d2xx = 0;
    const bool d2xxOk = FT_ListDevices(&d2xx, nullptr, FT_LIST_NUMBER_ONLY) == FT_OK;
    if (!d2xxOk)
        d2xx = 0;
    // No port found counts as a failed enumeration, as a failed matching does.
    const std::size_t ports = jbl::SerialPortList::paths().size();
    if (!d2xxOk && ports == 0)
        return 1;
    if (count)
        *count = static_cast<int32_t>(std::max<std::size_t>(d2xx, ports));
    return count ? 0 : 1;
}

// Gives 0 when the box is open, 2 when the enumeration worked but found nothing, and 1 for a bad
// index or a failed open.
int32_t JUSTBoothLink2SetDevice(int32_t index)
{
    // The same index returns before anything is counted or reopened, without asking whether the
    // box still answers.
    if (current() && current()->deviceIndex() == index)
        return 0;
    int32_t count = 0;
    if (JUSTBoothLink2GetNumDevice(&count) != 0)
        return 1;
    if (count == 0)
        return 2;
    if (index < 0 || index >= count)
        return 1;
    // The old box goes only after the index has passed, so a bad index leaves it current. If both
    // opens below fail, no box is current.
    JBLDeviceInterface::ReleaseCurrentDeviceInterface();
    JBLDeviceInterface* box = new JBLDeviceFTD2XX(index);
    if (box->OpenDevice() != 0) {
        box->ReleaseDevice();
        delete box;
        box = new JBLDeviceVCP(index);
        // A failed serial open has already closed its own port, so deleting the object is enough.
        if (box->OpenDevice() != 0) {
            delete box;
            return 1;
        }
    }
    // Made current only after a successful open, so the getters do not see a box that failed its
    // connection test.
    JBLDeviceInterface::SetCurrentDeviceInterface(box);
    return 0;
}

int32_t JUSTBoothLink2ReleaseDevice(void)
{
    JBLDeviceInterface::ReleaseCurrentDeviceInterface();
    return 0;
}

int32_t JUSTBoothLink2RemoteMode(void)
{
    return withBox([](JBLDeviceInterface& b) { return b.SetRemoteMode(); });
}

int32_t JUSTBoothLink2NormalMode(void)
{
    return withBox([](JBLDeviceInterface& b) { return b.SetNormalMode(); });
}

int32_t JUSTBoothLink2SetBrightness(int32_t brightness1, int32_t brightness2)
{
    return withBox([&](JBLDeviceInterface& b) { return b.SetBrightness(brightness1, brightness2); });
}

int32_t JUSTBoothLink2SetBrightness1(int32_t brightness1)
{
    return withBox([&](JBLDeviceInterface& b) { return b.SetBrightness1(brightness1); });
}

int32_t JUSTBoothLink2SetBrightness2(int32_t brightness2)
{
    return withBox([&](JBLDeviceInterface& b) { return b.SetBrightness2(brightness2); });
}

int32_t JUSTBoothLink2GetBrightness(int32_t* brightness1, int32_t* brightness2)
{
    return withBox([&](JBLDeviceInterface& b) { return b.GetBrightness(brightness1, brightness2); });
}

int32_t JUSTBoothLink2GetBrightness1(int32_t* brightness1)
{
    return withBox([&](JBLDeviceInterface& b) { return b.GetBrightness1(brightness1); });
}

int32_t JUSTBoothLink2GetBrightness2(int32_t* brightness2)
{
    return withBox([&](JBLDeviceInterface& b) { return b.GetBrightness2(brightness2); });
}

int32_t JUSTBoothLink2GetCounter1(int32_t* value)
{
    return withBox([&](JBLDeviceInterface& b) { return b.GetCounter1(value); });
}

int32_t JUSTBoothLink2GetCounter2(int32_t* value)
{
    return withBox([&](JBLDeviceInterface& b) { return b.GetCounter2(value); });
}

int32_t JUSTBoothLink2CheckConnect(JUSTBoothLink2Connect* connect)
{
    return withBox([&](JBLDeviceInterface& b) { return b.CheckConnect(connect); });
}

const char* JUSTBoothLink2GetSerialNumber(void) { return current() ? current()->serialNumber() : EMPTY_STRING; }

const char* JUSTBoothLink2GetDescription(void) { return current() ? current()->description() : EMPTY_STRING; }

int32_t JUSTBoothLink2GetType(void) { return current() ? current()->deviceType() : 0; }

int32_t JUSTBoothLink2GetID(void) { return current() ? current()->deviceId() : 0; }

int32_t JUSTBoothLink2GetFlags(void) { return current() ? current()->flags() : 0; }

void* JUSTBoothLink2GetftHandle(void)
{
    // The cast gives null for a serial box and for no box alike, so both end in a null handle.
    auto* usb = dynamic_cast<JBLDeviceFTD2XX*>(current());
    return usb ? usb->handle() : nullptr;
}

int32_t JUSTBoothLink2GetLocId(void) { return 0; }

} // extern "C"
