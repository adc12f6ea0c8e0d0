// The light-box library reading a box's replies on USB, through the D2XX calls and its exported functions.
//
// Input: an operation byte (bits 0-1: one to four operations), the operations' numbers, then the box's
// answers as ScriptedD2xxBackend reads them (the touch-up turns an answer into the connection test's
// reply). No reply may crash; the values read stay within their fields' digits, and the box is closed
// once it is released.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "JUSTBoothLink2/JUSTBoothLink2.h"
#include "JUSTBoothLink2/SerialPortList.h"
#include "ScriptedD2xxBackend.h"

namespace {

void fail(const std::string& what)
{
    std::fprintf(stderr, "light box: %s\n", what.c_str());
    std::abort();
}

void touchUp(std::string& answer, const std::string&)
{
    answer.replace(0, std::min<std::size_t>(3, answer.size()), "<!>");
}

std::shared_ptr<twqz_fuzz::ScriptedD2xxBackend> g_box;

void result(int r, std::initializer_list<int> allowed)
{
    for (int a : allowed)
        if (r == a)
            return;
    fail("unexpected result " + std::to_string(r));
}

// A value read from the status reply: only as many digits as its field has.
void within(int r, int value, int top, const char* what)
{
    result(r, {0, 1});
    if (value < 0 || value > top)
        fail(std::string(what) + " " + std::to_string(value) + " is more than its field holds");
}

void run(int op, std::uint8_t arg)
{
    int32_t a = -1, b = -1;
    switch (op) {
    case 0:
        a = 0;
        within(JUSTBoothLink2GetBrightness1(&a), a, 999, "brightness 1");
        break;
    case 1:
        a = 0;
        within(JUSTBoothLink2GetBrightness2(&a), a, 999, "brightness 2");
        break;
    case 2: {
        a = b = 0;
        const int r = JUSTBoothLink2GetBrightness(&a, &b);
        within(r, a, 999, "brightness 1");
        within(r, b, 999, "brightness 2");
        break;
    }
    case 3:
        a = 0;
        within(JUSTBoothLink2GetCounter1(&a), a, 99999, "counter 1");
        break;
    case 4:
        a = 0;
        within(JUSTBoothLink2GetCounter2(&a), a, 99999, "counter 2");
        break;
    case 5: result(JUSTBoothLink2SetBrightness1(arg), {0, 1}); break;
    case 6: result(JUSTBoothLink2SetBrightness2(arg), {0, 1}); break;
    case 7: result(JUSTBoothLink2SetBrightness(arg, 100 - arg), {0, 1}); break;
    case 8: result(JUSTBoothLink2RemoteMode(), {0, 1}); break;
    case 9: result(JUSTBoothLink2NormalMode(), {0, 1}); break;
    default: {
        JUSTBoothLink2Connect c{7};
        const int r = JUSTBoothLink2CheckConnect(&c);
        result(r, {0, 1});
        if (c.status != 0 && c.status != 1)
            fail("a connection status that is neither 0 nor 1");
        break;
    }
    }
}

constexpr int kOperations = 11;

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    g_box = twqz_fuzz::ScriptedD2xxBackend::install("FZLB0001", "Light Box", touchUp);
    // Only the box on USB: no serial port is looked at.
    jbl::SerialPortList::setOverride(std::vector<std::string>{});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 2)
        return 0;
    const std::size_t count = std::min<std::size_t>(1 + (data[0] & 0x03), size - 1);
    const std::uint8_t* ops = data + 1;
    g_box->reset(ops + count, size - 1 - count);
    const int opened = JUSTBoothLink2SetDevice(0);
    result(opened, {0, 1});
    if (opened == 0) {
        if (JUSTBoothLink2GetftHandle() == nullptr)
            fail("a box on USB without its handle");
        for (std::size_t i = 0; i < count; ++i)
            run(ops[i] % kOperations, ops[i] ^ std::uint8_t(i));
    }
    JUSTBoothLink2ReleaseDevice();
    if (g_box->openHandles() != 0)
        fail("the box stayed open after its release");
    return 0;
}
