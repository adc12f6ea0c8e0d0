/*
 * Speaks the light box's ASCII protocol on top of the WriteData and ReadData that a derived device
 * supplies. Each query writes a short command and then reads a reply of fixed length, so the two
 * must stay paired. Brightness reads are retried, while counters and the connection test get one
 * try. One device pointer is kept for the whole process as the current box.
 */
#include "JBLDeviceInterface.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>

#include "clock/Clock.h"

namespace jbl {

namespace {

// Owned here once set: releasing deletes it, so it must come from new. Setting another does not
// delete the earlier one, which has to be released first.
JBLDeviceInterface* g_Interface = nullptr;

constexpr unsigned long kStatusLength = 22;
constexpr int kBrightnessTries = 5;
constexpr double kRetryMs = 200;

// Position and width of each status field, in the order of the data types.
struct Field {
    std::size_t at, width;
};
constexpr Field kFields[] = {{2, 3}, {5, 3}, {11, 5}, {16, 5}};

// The field's leading decimal digits; conversion stops at the first non-digit.
int fieldValue(const std::string& text, const Field& f)
{
    // Eight zeroed bytes hold the widest field, 5, and still end in a NUL, which stops the loop.
    // "050" gives 50; a field that does not begin with a digit gives 0.
    char buf[8] = {};
    std::memcpy(buf, text.data() + f.at, f.width);
    int v = 0;
    for (const char* p = buf; std::isdigit(static_cast<unsigned char>(*p)); ++p)
        v = v * 10 + (*p - '0');
    return v;
}

} // namespace

JBLDeviceInterface::JBLDeviceInterface(int deviceIndex) : deviceIndex_(deviceIndex) {}

JBLDeviceInterface::~JBLDeviceInterface() = default;

int JBLDeviceInterface::GetDataWithType(JUSTBoothLink2DataType type, int* value)
{
    if (!value)
        return 1;
    *value = 0;
    std::string reply;
    if (WriteData("<S>", 3) != 0 || ReadData(reply, kStatusLength) != 0)
        return 1;
    // A NUL inside the reply shortens its text: fields past its end are not there to read.
    if (reply.size() < kStatusLength)
        return 1;
    if (type >= kJUSTBoothLink2Brightness1 && type <= kJUSTBoothLink2Counter2)
        *value = fieldValue(reply, kFields[type]);
    return 0;
}

// Writes *value only on success. The wait follows each failed try, the last included, so a silent
// box costs 1000 ms on top of the tries themselves.
int JBLDeviceInterface::retriedStatus(JUSTBoothLink2DataType type, int* value)
{
    int result = 1;
    for (int attempt = 0; attempt < kBrightnessTries; ++attempt) {
        int v = 0;
        result = GetDataWithType(type, &v);
        if (result == 0) {
            *value = v;
            return 0;
        }
        twqz::clock::wait(kRetryMs);
    }
    return result;
}

int JBLDeviceInterface::GetBrightness1(int* value)
{
    return value ? retriedStatus(kJUSTBoothLink2Brightness1, value) : 1;
}

int JBLDeviceInterface::GetBrightness2(int* value)
{
    return value ? retriedStatus(kJUSTBoothLink2Brightness2, value) : 1;
}

int JBLDeviceInterface::GetBrightness(int* brightness1, int* brightness2)
{
    if (GetBrightness1(brightness1) != 0)
        return 1;
    return GetBrightness2(brightness2) != 0 ? 1 : 0;
}

int JBLDeviceInterface::GetCounter1(int* value) { return GetDataWithType(kJUSTBoothLink2Counter1, value); }

int JBLDeviceInterface::GetCounter2(int* value) { return GetDataWithType(kJUSTBoothLink2Counter2, value); }

int JBLDeviceInterface::SetBrightness(int brightness1, int brightness2)
{
    char text[16];
    // Clamping keeps each number to three digits, so the command is always the 9 bytes sent: 150
    // and -5 give "<H100000>".
    std::snprintf(text, sizeof text, "<H%03d%03d>", std::clamp(brightness1, 0, 100), std::clamp(brightness2, 0, 100));
    return WriteData(text, 9);
}

// The command carries both brightnesses, so the other one is read first and sent back unchanged;
// if that fails nothing is sent.
int JBLDeviceInterface::SetBrightness1(int brightness1)
{
    int brightness2 = 0;
    if (GetBrightness2(&brightness2) != 0)
        return 1;
    return SetBrightness(brightness1, brightness2);
}

int JBLDeviceInterface::SetBrightness2(int brightness2)
{
    int brightness1 = 0;
    if (GetBrightness1(&brightness1) != 0)
        return 1;
    return SetBrightness(brightness1, brightness2);
}

int JBLDeviceInterface::setMode(Mode mode, const char* command)
{
    if (mode_ == mode)
        return 0;
    if (WriteData(command, 3) != 0) {
        // The box may or may not have switched, so the next request for either mode is sent rather
        // than skipped.
        mode_ = kUnknown;
        return 1;
    }
    mode_ = mode;
    return 0;
}

int JBLDeviceInterface::SetNormalMode() { return setMode(kNormal, "<N>"); }

int JBLDeviceInterface::SetRemoteMode() { return setMode(kRemote, "<R>"); }

int JBLDeviceInterface::CheckConnect(JUSTBoothLink2Connect* connect)
{
    if (!connect)
        return 1;
    connect->status = 1;
    std::string reply;
    if (WriteData("<T>", 3) != 0 || ReadData(reply, 3) != 0)
        return 1;
    if (reply == "<!>")
        connect->status = 0;
    // A wrong answer is still 0 here, with status left at 1; connectAnswered therefore checks
    // both.
    return 0;
}

int JBLDeviceInterface::connectAnswered()
{
    JUSTBoothLink2Connect c{1};
    return CheckConnect(&c) == 0 && c.status == 0 ? 0 : 1;
}

JBLDeviceInterface* JBLDeviceInterface::CurrentDeviceInterface() { return g_Interface; }

void JBLDeviceInterface::SetCurrentDeviceInterface(JBLDeviceInterface* device) { g_Interface = device; }

void JBLDeviceInterface::ReleaseCurrentDeviceInterface()
{
    if (!g_Interface)
        return;
    g_Interface->ReleaseDevice();
    delete g_Interface;
    // Cleared after the delete, so a second release returns at once.
    g_Interface = nullptr;
}

} // namespace jbl
