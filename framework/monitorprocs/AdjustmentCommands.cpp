/*
 * Answers text commands that read or change a monitor's picture settings, one function object per
 * command. Arguments arrive as strings: the first two go to the DxCtrl call as they are, and a set
 * takes its new value from the third. getAdjustment and setAdjustment do the shared work of
 * converting, running the command's lambda and sending one reply with head, success flag and value
 * through the mediator. Commands differ in the reply name, the DxCtrl function and its index if it
 * has one, and gets also in value type and signedness. No state is kept here between commands.
 */
#include "AdjustmentCommands.h"

#include <cstdint>

#include "MonitorReply.h"
#include "dxc/DxCtrl.h"
#include "vora/LexicalCast.h"

namespace vora_proc {
namespace {

// Brightness, contrast and gains are answered unsigned, the rest signed; both
// as the 32 bits the monitor holds.
unsigned long replyUnsigned(std::int64_t v) { return static_cast<std::uint32_t>(v); }
// Narrowing to 32 bits decides the sign: 4294967295 comes out as -1 here, while replyUnsigned
// turns -1 into 4294967295. The choice of reply function therefore changes what the caller reads
// for the same bits.
long replySigned(std::int64_t v) { return static_cast<std::int32_t>(v); }

// Every get: the monitor's value read into a T, answered in the pair's reply form.
template <typename T, typename Reply, typename Get>
void getAdjustment(vora::FlexMediator* mediator, const std::vector<std::string>& arguments, const char* name,
                   Reply reply, Get get)
{
    // Starts at 0 so that a get that fails without writing v still answers a defined value next to
    // the failure flag.
    T v = 0;
    // at throws std::out_of_range when an argument is missing, before the monitor is asked and
    // before any reply is sent. The pointers stay valid through the call because arguments is not
    // changed.
    const char* p = arguments.at(1).c_str();
    const char* s = arguments.at(0).c_str();
    std::int32_t code = get(s, p, &v);
    // std::int64_t holds each T used here without loss, so the sign survives until reply narrows
    // it: -5 from an int32_t stays -5, and 3000000000 from a uint32_t stays positive.
    ReturnMessage(mediator, replyHead(name, arguments), isDxSuccess(code), reply(static_cast<std::int64_t>(v)));
}

// Every set: the third argument as the value, echoed back.
template <typename Set>
void setAdjustment(vora::FlexMediator* mediator, const std::vector<std::string>& arguments, const char* name, Set set)
{
    // Reading the highest index first means a missing value throws before the set is sent, and it
    // proves indexes 0 to 2 exist, which the unchecked arguments[2] below relies on.
    std::int32_t v = vora::lexical_cast<std::int32_t>(arguments.at(2));
    const char* p = arguments.at(1).c_str();
    const char* s = arguments.at(0).c_str();
    std::int32_t code = set(s, p, v);
    // The echo is the caller's own text, neither v nor a value read back, and it is the same when
    // the set failed; the flag alone tells the two apart.
    ReturnMessage(mediator, replyHead(name, arguments), isDxSuccess(code), arguments[2]);
}

} // namespace

// long is the type behind the out-pointer given to DxCtrlGetBrightnessForStep; auto* hands the
// pointer on unconverted, so changing T changes what that function is given. replyUnsigned then
// keeps the low 32 bits.
void FlexDxGetBrightness::operator()(vora::FlexMediator* mediator, const std::vector<std::string>& arguments)
{
    getAdjustment<long>(mediator, arguments, "FlexDxGetBrightness", replyUnsigned,
                        [](const char* s, const char* p, auto* v) { return DxCtrlGetBrightnessForStep(s, p, v); });
}

// A third argument of "70" reaches the monitor call as 70 and comes back as "70".
void FlexDxSetBrightness::operator()(vora::FlexMediator* mediator, const std::vector<std::string>& arguments)
{
    setAdjustment(mediator, arguments, "FlexDxSetBrightness",
                  [](const char* s, const char* p, std::int32_t v) { return DxCtrlSetBrightnessForStep(s, p, v); });
}

// Reads a long as brightness does, not the uint32_t of the gains, although all of them are
// answered unsigned.
void FlexDxGetContrast::operator()(vora::FlexMediator* mediator, const std::vector<std::string>& arguments)
{
    getAdjustment<long>(mediator, arguments, "FlexDxGetContrast", replyUnsigned,
                        [](const char* s, const char* p, auto* v) { return DxCtrlGetContrastForStep(s, p, v); });
}

// The value travels as a signed 32-bit number even though the get answers unsigned, and no range
// is applied before the call, so the returned code decides whether the set counts as done.
void FlexDxSetContrast::operator()(vora::FlexMediator* mediator, const std::vector<std::string>& arguments)
{
    setAdjustment(mediator, arguments, "FlexDxSetContrast",
                  [](const char* s, const char* p, std::int32_t v) { return DxCtrlSetContrastForStep(s, p, v); });
}

// One DxCtrlGetGain serves three commands; its last argument picks the channel, 0 for red, 1 for
// green and 2 for blue.
void FlexDxGetRedGain::operator()(vora::FlexMediator* mediator, const std::vector<std::string>& arguments)
{
    getAdjustment<uint32_t>(mediator, arguments, "FlexDxGetRedGain", replyUnsigned,
                            [](const char* s, const char* p, auto* v) { return DxCtrlGetGain(s, p, v, 0); });
}

// The index must equal the one in FlexDxGetRedGain, or a set would change one channel and the get
// would show another.
void FlexDxSetRedGain::operator()(vora::FlexMediator* mediator, const std::vector<std::string>& arguments)
{
    setAdjustment(mediator, arguments, "FlexDxSetRedGain",
                  [](const char* s, const char* p, std::int32_t v) { return DxCtrlSetGain(s, p, v, 0); });
}

// A gain with the top bit set stays positive on the way out: 0x80000000 is answered as 2147483648.
void FlexDxGetGreenGain::operator()(vora::FlexMediator* mediator, const std::vector<std::string>& arguments)
{
    getAdjustment<uint32_t>(mediator, arguments, "FlexDxGetGreenGain", replyUnsigned,
                            [](const char* s, const char* p, auto* v) { return DxCtrlGetGain(s, p, v, 1); });
}

// Value and channel are both integers, so the compiler would not notice them swapped: a gain of 50
// has to go out as (s, p, 50, 1).
void FlexDxSetGreenGain::operator()(vora::FlexMediator* mediator, const std::vector<std::string>& arguments)
{
    setAdjustment(mediator, arguments, "FlexDxSetGreenGain",
                  [](const char* s, const char* p, std::int32_t v) { return DxCtrlSetGain(s, p, v, 1); });
}

// Channel 2 means blue here and in the hue and saturation calls below, which go on with further
// numbers.
void FlexDxGetBlueGain::operator()(vora::FlexMediator* mediator, const std::vector<std::string>& arguments)
{
    getAdjustment<uint32_t>(mediator, arguments, "FlexDxGetBlueGain", replyUnsigned,
                            [](const char* s, const char* p, auto* v) { return DxCtrlGetGain(s, p, v, 2); });
}

void FlexDxSetBlueGain::operator()(vora::FlexMediator* mediator, const std::vector<std::string>& arguments)
{
    setAdjustment(mediator, arguments, "FlexDxSetBlueGain",
                  [](const char* s, const char* p, std::int32_t v) { return DxCtrlSetGain(s, p, v, 2); });
}

// Index 6 stands apart from the six single colours, 0 to 5, that the commands further down pass to
// the same function. From here on gets are answered signed, so a hue of -10 stays -10.
void FlexDxGetHue::operator()(vora::FlexMediator* mediator, const std::vector<std::string>& arguments)
{
    getAdjustment<int32_t>(mediator, arguments, "FlexDxGetHue", replySigned,
                           [](const char* s, const char* p, auto* v) { return DxCtrlGet6ColorsHue(s, p, v, 6); });
}

// A negative text such as "-10" converts to -10 and is passed on as it is, which matches the
// signed reply of the get.
void FlexDxSetHue::operator()(vora::FlexMediator* mediator, const std::vector<std::string>& arguments)
{
    setAdjustment(mediator, arguments, "FlexDxSetHue",
                  [](const char* s, const char* p, std::int32_t v) { return DxCtrlSet6ColorsHue(s, p, v, 6); });
}

// The colour numbers are the same as for hue but go to DxCtrlGet6ColorsSaturation; 6 again selects
// the setting without a colour in its name.
void FlexDxGetSaturation::operator()(vora::FlexMediator* mediator, const std::vector<std::string>& arguments)
{
    getAdjustment<int32_t>(
        mediator, arguments, "FlexDxGetSaturation", replySigned,
        [](const char* s, const char* p, auto* v) { return DxCtrlGet6ColorsSaturation(s, p, v, 6); });
}

// Needs the same 6 as the get; any of 0 to 5 would change the saturation of a single colour
// instead.
void FlexDxSetSaturation::operator()(vora::FlexMediator* mediator, const std::vector<std::string>& arguments)
{
    setAdjustment(mediator, arguments, "FlexDxSetSaturation",
                  [](const char* s, const char* p, std::int32_t v) { return DxCtrlSet6ColorsSaturation(s, p, v, 6); });
}

// Opens the per-colour hues, numbered red 0, green 1, blue 2, cyan 3, magenta 4 and yellow 5. The
// number alone selects the colour; the name string only labels the reply.
void FlexDxGetRedHue::operator()(vora::FlexMediator* mediator, const std::vector<std::string>& arguments)
{
    getAdjustment<int32_t>(mediator, arguments, "FlexDxGetRedHue", replySigned,
                           [](const char* s, const char* p, auto* v) { return DxCtrlGet6ColorsHue(s, p, v, 0); });
}

// With 6 in place of 0 this would act on the setting of FlexDxSetHue and still reply as a red hue.
void FlexDxSetRedHue::operator()(vora::FlexMediator* mediator, const std::vector<std::string>& arguments)
{
    setAdjustment(mediator, arguments, "FlexDxSetRedHue",
                  [](const char* s, const char* p, std::int32_t v) { return DxCtrlSet6ColorsHue(s, p, v, 0); });
}

// Reads into an int32_t, so replySigned changes nothing: a green hue of -3 is widened to 64 bits,
// narrowed and answered as -3.
void FlexDxGetGreenHue::operator()(vora::FlexMediator* mediator, const std::vector<std::string>& arguments)
{
    getAdjustment<int32_t>(mediator, arguments, "FlexDxGetGreenHue", replySigned,
                           [](const char* s, const char* p, auto* v) { return DxCtrlGet6ColorsHue(s, p, v, 1); });
}

void FlexDxSetGreenHue::operator()(vora::FlexMediator* mediator, const std::vector<std::string>& arguments)
{
    setAdjustment(mediator, arguments, "FlexDxSetGreenHue",
                  [](const char* s, const char* p, std::int32_t v) { return DxCtrlSet6ColorsHue(s, p, v, 1); });
}

// A failed read that leaves v alone is answered as 0, which also looks like a real value, so the
// flag has to be looked at first.
void FlexDxGetBlueHue::operator()(vora::FlexMediator* mediator, const std::vector<std::string>& arguments)
{
    getAdjustment<int32_t>(mediator, arguments, "FlexDxGetBlueHue", replySigned,
                           [](const char* s, const char* p, auto* v) { return DxCtrlGet6ColorsHue(s, p, v, 2); });
}

// This set needs three arguments where the get manages with two; with only two, at(2) throws and
// DxCtrlSet6ColorsHue is not called.
void FlexDxSetBlueHue::operator()(vora::FlexMediator* mediator, const std::vector<std::string>& arguments)
{
    setAdjustment(mediator, arguments, "FlexDxSetBlueHue",
                  [](const char* s, const char* p, std::int32_t v) { return DxCtrlSet6ColorsHue(s, p, v, 2); });
}

// Cyan is 3, since the numbering runs through red, green and blue before the mixed colours.
void FlexDxGetCyanHue::operator()(vora::FlexMediator* mediator, const std::vector<std::string>& arguments)
{
    getAdjustment<int32_t>(mediator, arguments, "FlexDxGetCyanHue", replySigned,
                           [](const char* s, const char* p, auto* v) { return DxCtrlGet6ColorsHue(s, p, v, 3); });
}

// Asking for 15 ends in DxCtrlSet6ColorsHue(s, p, 15, 3), with the value before the colour.
void FlexDxSetCyanHue::operator()(vora::FlexMediator* mediator, const std::vector<std::string>& arguments)
{
    setAdjustment(mediator, arguments, "FlexDxSetCyanHue",
                  [](const char* s, const char* p, std::int32_t v) { return DxCtrlSet6ColorsHue(s, p, v, 3); });
}

// Magenta is 4 in the hue and the saturation calls alike, so the two sets of commands can be
// checked against each other.
void FlexDxGetMagentaHue::operator()(vora::FlexMediator* mediator, const std::vector<std::string>& arguments)
{
    getAdjustment<int32_t>(mediator, arguments, "FlexDxGetMagentaHue", replySigned,
                           [](const char* s, const char* p, auto* v) { return DxCtrlGet6ColorsHue(s, p, v, 4); });
}

void FlexDxSetMagentaHue::operator()(vora::FlexMediator* mediator, const std::vector<std::string>& arguments)
{
    setAdjustment(mediator, arguments, "FlexDxSetMagentaHue",
                  [](const char* s, const char* p, std::int32_t v) { return DxCtrlSet6ColorsHue(s, p, v, 4); });
}

// Yellow, 5, closes the single colours; the next number, 6, belongs to FlexDxGetHue.
void FlexDxGetYellowHue::operator()(vora::FlexMediator* mediator, const std::vector<std::string>& arguments)
{
    getAdjustment<int32_t>(mediator, arguments, "FlexDxGetYellowHue", replySigned,
                           [](const char* s, const char* p, auto* v) { return DxCtrlGet6ColorsHue(s, p, v, 5); });
}

void FlexDxSetYellowHue::operator()(vora::FlexMediator* mediator, const std::vector<std::string>& arguments)
{
    setAdjustment(mediator, arguments, "FlexDxSetYellowHue",
                  [](const char* s, const char* p, std::int32_t v) { return DxCtrlSet6ColorsHue(s, p, v, 5); });
}

// From here the colour numbers go to the saturation functions, in the same order from red 0 to
// yellow 5.
void FlexDxGetRedSaturation::operator()(vora::FlexMediator* mediator, const std::vector<std::string>& arguments)
{
    getAdjustment<int32_t>(
        mediator, arguments, "FlexDxGetRedSaturation", replySigned,
        [](const char* s, const char* p, auto* v) { return DxCtrlGet6ColorsSaturation(s, p, v, 0); });
}

// Differs from FlexDxSetRedHue in the function alone besides the name, as 0 selects red in both.
void FlexDxSetRedSaturation::operator()(vora::FlexMediator* mediator, const std::vector<std::string>& arguments)
{
    setAdjustment(mediator, arguments, "FlexDxSetRedSaturation",
                  [](const char* s, const char* p, std::int32_t v) { return DxCtrlSet6ColorsSaturation(s, p, v, 0); });
}

void FlexDxGetGreenSaturation::operator()(vora::FlexMediator* mediator, const std::vector<std::string>& arguments)
{
    getAdjustment<int32_t>(
        mediator, arguments, "FlexDxGetGreenSaturation", replySigned,
        [](const char* s, const char* p, auto* v) { return DxCtrlGet6ColorsSaturation(s, p, v, 1); });
}

// The set passes 1 as the get does; a changed number must be changed in both.
void FlexDxSetGreenSaturation::operator()(vora::FlexMediator* mediator, const std::vector<std::string>& arguments)
{
    setAdjustment(mediator, arguments, "FlexDxSetGreenSaturation",
                  [](const char* s, const char* p, std::int32_t v) { return DxCtrlSet6ColorsSaturation(s, p, v, 1); });
}

// The signed reply keeps a value below zero readable: -20 is answered as -20, where replyUnsigned
// would give 4294967276.
void FlexDxGetBlueSaturation::operator()(vora::FlexMediator* mediator, const std::vector<std::string>& arguments)
{
    getAdjustment<int32_t>(
        mediator, arguments, "FlexDxGetBlueSaturation", replySigned,
        [](const char* s, const char* p, auto* v) { return DxCtrlGet6ColorsSaturation(s, p, v, 2); });
}

void FlexDxSetBlueSaturation::operator()(vora::FlexMediator* mediator, const std::vector<std::string>& arguments)
{
    setAdjustment(mediator, arguments, "FlexDxSetBlueSaturation",
                  [](const char* s, const char* p, std::int32_t v) { return DxCtrlSet6ColorsSaturation(s, p, v, 2); });
}

void FlexDxGetCyanSaturation::operator()(vora::FlexMediator* mediator, const std::vector<std::string>& arguments)
{
    getAdjustment<int32_t>(
        mediator, arguments, "FlexDxGetCyanSaturation", replySigned,
        [](const char* s, const char* p, auto* v) { return DxCtrlGet6ColorsSaturation(s, p, v, 3); });
}

// Only the third argument becomes a number; the first two stay text all the way to
// DxCtrlSet6ColorsSaturation.
void FlexDxSetCyanSaturation::operator()(vora::FlexMediator* mediator, const std::vector<std::string>& arguments)
{
    setAdjustment(mediator, arguments, "FlexDxSetCyanSaturation",
                  [](const char* s, const char* p, std::int32_t v) { return DxCtrlSet6ColorsSaturation(s, p, v, 3); });
}

void FlexDxGetMagentaSaturation::operator()(vora::FlexMediator* mediator, const std::vector<std::string>& arguments)
{
    getAdjustment<int32_t>(
        mediator, arguments, "FlexDxGetMagentaSaturation", replySigned,
        [](const char* s, const char* p, auto* v) { return DxCtrlGet6ColorsSaturation(s, p, v, 4); });
}

void FlexDxSetMagentaSaturation::operator()(vora::FlexMediator* mediator, const std::vector<std::string>& arguments)
{
    setAdjustment(mediator, arguments, "FlexDxSetMagentaSaturation",
                  [](const char* s, const char* p, std::int32_t v) { return DxCtrlSet6ColorsSaturation(s, p, v, 4); });
}

void FlexDxGetYellowSaturation::operator()(vora::FlexMediator* mediator, const std::vector<std::string>& arguments)
{
    getAdjustment<int32_t>(
        mediator, arguments, "FlexDxGetYellowSaturation", replySigned,
        [](const char* s, const char* p, auto* v) { return DxCtrlGet6ColorsSaturation(s, p, v, 5); });
}

// Last user of the numbered colours; the commands after it have a DxCtrl function per colour.
void FlexDxSetYellowSaturation::operator()(vora::FlexMediator* mediator, const std::vector<std::string>& arguments)
{
    setAdjustment(mediator, arguments, "FlexDxSetYellowSaturation",
                  [](const char* s, const char* p, std::int32_t v) { return DxCtrlSet6ColorsSaturation(s, p, v, 5); });
}

// Lightness takes no colour number: the colour sits in the function name, so a new command of this
// kind needs both the call and the name string right.
void FlexDxGetRedLightness::operator()(vora::FlexMediator* mediator, const std::vector<std::string>& arguments)
{
    getAdjustment<int32_t>(mediator, arguments, "FlexDxGetRedLightness", replySigned,
                           [](const char* s, const char* p, auto* v) { return DxCtrlGetRedLightness(s, p, v); });
}

void FlexDxSetRedLightness::operator()(vora::FlexMediator* mediator, const std::vector<std::string>& arguments)
{
    setAdjustment(mediator, arguments, "FlexDxSetRedLightness",
                  [](const char* s, const char* p, std::int32_t v) { return DxCtrlSetRedLightness(s, p, v); });
}

void FlexDxGetGreenLightness::operator()(vora::FlexMediator* mediator, const std::vector<std::string>& arguments)
{
    getAdjustment<int32_t>(mediator, arguments, "FlexDxGetGreenLightness", replySigned,
                           [](const char* s, const char* p, auto* v) { return DxCtrlGetGreenLightness(s, p, v); });
}

void FlexDxSetGreenLightness::operator()(vora::FlexMediator* mediator, const std::vector<std::string>& arguments)
{
    setAdjustment(mediator, arguments, "FlexDxSetGreenLightness",
                  [](const char* s, const char* p, std::int32_t v) { return DxCtrlSetGreenLightness(s, p, v); });
}

// A lightness of -8 comes back as -8, being read and answered as a signed 32-bit number.
void FlexDxGetBlueLightness::operator()(vora::FlexMediator* mediator, const std::vector<std::string>& arguments)
{
    getAdjustment<int32_t>(mediator, arguments, "FlexDxGetBlueLightness", replySigned,
                           [](const char* s, const char* p, auto* v) { return DxCtrlGetBlueLightness(s, p, v); });
}

void FlexDxSetBlueLightness::operator()(vora::FlexMediator* mediator, const std::vector<std::string>& arguments)
{
    setAdjustment(mediator, arguments, "FlexDxSetBlueLightness",
                  [](const char* s, const char* p, std::int32_t v) { return DxCtrlSetBlueLightness(s, p, v); });
}

void FlexDxGetCyanLightness::operator()(vora::FlexMediator* mediator, const std::vector<std::string>& arguments)
{
    getAdjustment<int32_t>(mediator, arguments, "FlexDxGetCyanLightness", replySigned,
                           [](const char* s, const char* p, auto* v) { return DxCtrlGetCyanLightness(s, p, v); });
}

// s and p are both const char*, so swapping them would compile; s comes from argument 0 and p from
// argument 1 in each command.
void FlexDxSetCyanLightness::operator()(vora::FlexMediator* mediator, const std::vector<std::string>& arguments)
{
    setAdjustment(mediator, arguments, "FlexDxSetCyanLightness",
                  [](const char* s, const char* p, std::int32_t v) { return DxCtrlSetCyanLightness(s, p, v); });
}

void FlexDxGetMagentaLightness::operator()(vora::FlexMediator* mediator, const std::vector<std::string>& arguments)
{
    getAdjustment<int32_t>(mediator, arguments, "FlexDxGetMagentaLightness", replySigned,
                           [](const char* s, const char* p, auto* v) { return DxCtrlGetMagentaLightness(s, p, v); });
}

void FlexDxSetMagentaLightness::operator()(vora::FlexMediator* mediator, const std::vector<std::string>& arguments)
{
    setAdjustment(mediator, arguments, "FlexDxSetMagentaLightness",
                  [](const char* s, const char* p, std::int32_t v) { return DxCtrlSetMagentaLightness(s, p, v); });
}

// Nothing is cached here: each get calls the DxCtrl function again, so a set made just before can
// show up in the answer.
void FlexDxGetYellowLightness::operator()(vora::FlexMediator* mediator, const std::vector<std::string>& arguments)
{
    getAdjustment<int32_t>(mediator, arguments, "FlexDxGetYellowLightness", replySigned,
                           [](const char* s, const char* p, auto* v) { return DxCtrlGetYellowLightness(s, p, v); });
}

void FlexDxSetYellowLightness::operator()(vora::FlexMediator* mediator, const std::vector<std::string>& arguments)
{
    setAdjustment(mediator, arguments, "FlexDxSetYellowLightness",
                  [](const char* s, const char* p, std::int32_t v) { return DxCtrlSetYellowLightness(s, p, v); });
}

// The saturation with a 2 goes through its own DxCtrl function, apart from the numbered call of
// FlexDxGetRedSaturation. The 2 in the name string keeps the two replies apart as well.
void FlexDxGetRedSaturation2::operator()(vora::FlexMediator* mediator, const std::vector<std::string>& arguments)
{
    getAdjustment<int32_t>(mediator, arguments, "FlexDxGetRedSaturation2", replySigned,
                           [](const char* s, const char* p, auto* v) { return DxCtrlGetRedSaturation2(s, p, v); });
}

void FlexDxSetRedSaturation2::operator()(vora::FlexMediator* mediator, const std::vector<std::string>& arguments)
{
    setAdjustment(mediator, arguments, "FlexDxSetRedSaturation2",
                  [](const char* s, const char* p, std::int32_t v) { return DxCtrlSetRedSaturation2(s, p, v); });
}

void FlexDxGetRedHue2::operator()(vora::FlexMediator* mediator, const std::vector<std::string>& arguments)
{
    getAdjustment<int32_t>(mediator, arguments, "FlexDxGetRedHue2", replySigned,
                           [](const char* s, const char* p, auto* v) { return DxCtrlGetRedHue2(s, p, v); });
}

void FlexDxSetRedHue2::operator()(vora::FlexMediator* mediator, const std::vector<std::string>& arguments)
{
    setAdjustment(mediator, arguments, "FlexDxSetRedHue2",
                  [](const char* s, const char* p, std::int32_t v) { return DxCtrlSetRedHue2(s, p, v); });
}

void FlexDxGetGreenSaturation2::operator()(vora::FlexMediator* mediator, const std::vector<std::string>& arguments)
{
    getAdjustment<int32_t>(mediator, arguments, "FlexDxGetGreenSaturation2", replySigned,
                           [](const char* s, const char* p, auto* v) { return DxCtrlGetGreenSaturation2(s, p, v); });
}

// Pairs with FlexDxGetGreenSaturation2 by function name alone; no shared index ties them, so both
// have to be changed together.
void FlexDxSetGreenSaturation2::operator()(vora::FlexMediator* mediator, const std::vector<std::string>& arguments)
{
    setAdjustment(mediator, arguments, "FlexDxSetGreenSaturation2",
                  [](const char* s, const char* p, std::int32_t v) { return DxCtrlSetGreenSaturation2(s, p, v); });
}

void FlexDxGetGreenHue2::operator()(vora::FlexMediator* mediator, const std::vector<std::string>& arguments)
{
    getAdjustment<int32_t>(mediator, arguments, "FlexDxGetGreenHue2", replySigned,
                           [](const char* s, const char* p, auto* v) { return DxCtrlGetGreenHue2(s, p, v); });
}

void FlexDxSetGreenHue2::operator()(vora::FlexMediator* mediator, const std::vector<std::string>& arguments)
{
    setAdjustment(mediator, arguments, "FlexDxSetGreenHue2",
                  [](const char* s, const char* p, std::int32_t v) { return DxCtrlSetGreenHue2(s, p, v); });
}

// Saturation comes before hue in each colour of this group, and both are called with the same
// kinds of argument, so a mix-up would be easy to overlook.
void FlexDxGetBlueSaturation2::operator()(vora::FlexMediator* mediator, const std::vector<std::string>& arguments)
{
    getAdjustment<int32_t>(mediator, arguments, "FlexDxGetBlueSaturation2", replySigned,
                           [](const char* s, const char* p, auto* v) { return DxCtrlGetBlueSaturation2(s, p, v); });
}

void FlexDxSetBlueSaturation2::operator()(vora::FlexMediator* mediator, const std::vector<std::string>& arguments)
{
    setAdjustment(mediator, arguments, "FlexDxSetBlueSaturation2",
                  [](const char* s, const char* p, std::int32_t v) { return DxCtrlSetBlueSaturation2(s, p, v); });
}

void FlexDxGetBlueHue2::operator()(vora::FlexMediator* mediator, const std::vector<std::string>& arguments)
{
    getAdjustment<int32_t>(mediator, arguments, "FlexDxGetBlueHue2", replySigned,
                           [](const char* s, const char* p, auto* v) { return DxCtrlGetBlueHue2(s, p, v); });
}

// Setting 12 calls DxCtrlSetBlueHue2(s, p, 12) and echoes "12" whether or not the code means
// success.
void FlexDxSetBlueHue2::operator()(vora::FlexMediator* mediator, const std::vector<std::string>& arguments)
{
    setAdjustment(mediator, arguments, "FlexDxSetBlueHue2",
                  [](const char* s, const char* p, std::int32_t v) { return DxCtrlSetBlueHue2(s, p, v); });
}

void FlexDxGetCyanSaturation2::operator()(vora::FlexMediator* mediator, const std::vector<std::string>& arguments)
{
    getAdjustment<int32_t>(mediator, arguments, "FlexDxGetCyanSaturation2", replySigned,
                           [](const char* s, const char* p, auto* v) { return DxCtrlGetCyanSaturation2(s, p, v); });
}

void FlexDxSetCyanSaturation2::operator()(vora::FlexMediator* mediator, const std::vector<std::string>& arguments)
{
    setAdjustment(mediator, arguments, "FlexDxSetCyanSaturation2",
                  [](const char* s, const char* p, std::int32_t v) { return DxCtrlSetCyanSaturation2(s, p, v); });
}

void FlexDxGetCyanHue2::operator()(vora::FlexMediator* mediator, const std::vector<std::string>& arguments)
{
    getAdjustment<int32_t>(mediator, arguments, "FlexDxGetCyanHue2", replySigned,
                           [](const char* s, const char* p, auto* v) { return DxCtrlGetCyanHue2(s, p, v); });
}

void FlexDxSetCyanHue2::operator()(vora::FlexMediator* mediator, const std::vector<std::string>& arguments)
{
    setAdjustment(mediator, arguments, "FlexDxSetCyanHue2",
                  [](const char* s, const char* p, std::int32_t v) { return DxCtrlSetCyanHue2(s, p, v); });
}

void FlexDxGetMagentaSaturation2::operator()(vora::FlexMediator* mediator, const std::vector<std::string>& arguments)
{
    getAdjustment<int32_t>(mediator, arguments, "FlexDxGetMagentaSaturation2", replySigned,
                           [](const char* s, const char* p, auto* v) { return DxCtrlGetMagentaSaturation2(s, p, v); });
}

void FlexDxSetMagentaSaturation2::operator()(vora::FlexMediator* mediator, const std::vector<std::string>& arguments)
{
    setAdjustment(mediator, arguments, "FlexDxSetMagentaSaturation2",
                  [](const char* s, const char* p, std::int32_t v) { return DxCtrlSetMagentaSaturation2(s, p, v); });
}

void FlexDxGetMagentaHue2::operator()(vora::FlexMediator* mediator, const std::vector<std::string>& arguments)
{
    getAdjustment<int32_t>(mediator, arguments, "FlexDxGetMagentaHue2", replySigned,
                           [](const char* s, const char* p, auto* v) { return DxCtrlGetMagentaHue2(s, p, v); });
}

void FlexDxSetMagentaHue2::operator()(vora::FlexMediator* mediator, const std::vector<std::string>& arguments)
{
    setAdjustment(mediator, arguments, "FlexDxSetMagentaHue2",
                  [](const char* s, const char* p, std::int32_t v) { return DxCtrlSetMagentaHue2(s, p, v); });
}

// A failure code does not stop the reply: v, 0 if untouched, still goes out with the flag false.
void FlexDxGetYellowSaturation2::operator()(vora::FlexMediator* mediator, const std::vector<std::string>& arguments)
{
    getAdjustment<int32_t>(mediator, arguments, "FlexDxGetYellowSaturation2", replySigned,
                           [](const char* s, const char* p, auto* v) { return DxCtrlGetYellowSaturation2(s, p, v); });
}

void FlexDxSetYellowSaturation2::operator()(vora::FlexMediator* mediator, const std::vector<std::string>& arguments)
{
    setAdjustment(mediator, arguments, "FlexDxSetYellowSaturation2",
                  [](const char* s, const char* p, std::int32_t v) { return DxCtrlSetYellowSaturation2(s, p, v); });
}

void FlexDxGetYellowHue2::operator()(vora::FlexMediator* mediator, const std::vector<std::string>& arguments)
{
    getAdjustment<int32_t>(mediator, arguments, "FlexDxGetYellowHue2", replySigned,
                           [](const char* s, const char* p, auto* v) { return DxCtrlGetYellowHue2(s, p, v); });
}

// Completes the colours of this group. As in the other sets, "-7" is passed as -7, and the reply
// gives back the text rather than a fresh reading.
void FlexDxSetYellowHue2::operator()(vora::FlexMediator* mediator, const std::vector<std::string>& arguments)
{
    setAdjustment(mediator, arguments, "FlexDxSetYellowHue2",
                  [](const char* s, const char* p, std::int32_t v) { return DxCtrlSetYellowHue2(s, p, v); });
}

} // namespace vora_proc
