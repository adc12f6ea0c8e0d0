/*
 * Carries out the panel commands by translating a request into monitor-control library calls and
 * the result codes into a reply. Bytes-form commands answer with the library's code followed by
 * values, either through a predicate handed to MonitorFunction or, for the capability summary, by
 * decoding the request directly. Strings-form commands take the serial and product from arguments
 * 0 and 1 and replace their value with an error text when the code is negative. The HLG setters
 * ask whether the monitor supports the feature before they change anything.
 */
#include "PanelCommands.h"

#include <cstdint>
#include <string>
#include <vector>

#include "MonitorFunction.h"
#include "MonitorReply.h"
#include "MonitorValues.h"
#include "dxc/DxCtrl.h"
#include "vora/ErrorCode.h"
#include "vora/FlexMediator.h"

namespace vora_proc {
namespace {

class GetPresetModePred : public IFunctionPredicate {
public:
    // Nothing is read, because this request has no values after the serial and product.
    void read(MonitorRequest&) override {}
    void operator()(const char* serial, const char* product, vora::FlexByteArray& out) override
    {
        DxCtrlPresetMode mode{0};
        // The library call runs while this argument is evaluated, so mode is filled before the
        // next line writes it. Swapping the two writes would send the start value 0.
        out.writeInt(DxCtrlGetPresetMode(serial, product, &mode));
        out.writeInt(mode.number);
    }
};

class SetPresetModePred : public IFunctionPredicate {
public:
    void read(MonitorRequest& request) override { mode_ = request.readInt(); }
    void operator()(const char* serial, const char* product, vora::FlexByteArray& out) override
    {
        out.writeInt(DxCtrlSetPresetMode(serial, product, DxCtrlPresetMode{mode_}));
        // The requested mode is echoed even when the set failed, so the code ahead of it decides
        // whether it took effect.
        out.writeInt(mode_);
    }

private:
    std::int32_t mode_ = 0;
};

// A monitor without HLG is answered "Error": the value was not set.
void hlgReply(vora::FlexMediator* mediator, const Strings& arguments, const char* name, std::int32_t code)
{
    ReturnMessage(mediator, replyHead(name, arguments), isDxSuccess(code), arguments.at(2));
}

} // namespace

void FlexDxGetPresetMode::operator()(vora::FlexMediator* mediator, const unsigned char* data, unsigned long length)
{
    // The predicate is a local object, so its address is valid only until this method returns.
    GetPresetModePred pred;
    MonitorFunction(mediator, data, length, kMonitorReplyKind, "GetPresetMode", &pred);
}

void FlexDxSetPresetMode::operator()(vora::FlexMediator* mediator, const unsigned char* data, unsigned long length)
{
    SetPresetModePred pred;
    MonitorFunction(mediator, data, length, kMonitorReplyKind, "SetPresetMode", &pred);
}

void FlexDxGetDynamicCapability::operator()(vora::FlexMediator* mediator, const unsigned char* data,
                                            unsigned long length)
{
    MonitorRequest request(data, length);
    // Serial and product must both be present before the monitor is addressed; this request has no
    // other items.
    if (!request.complete())
        return sendIncomplete(mediator, request, kMonitorReplyKind, "GetDynamicCapability");
    const char* serial = request.serial().c_str();
    const char* product = request.product().c_str();
    // The reply carries these start values for a query that fails without writing its output.
    std::uint8_t hasSensor = 0;
    int x = 0, y = 0;
    std::int32_t mode = 2;
    DxCtrlHasSensor(serial, product, &hasSensor);
    // The signal query below runs even if this one fails, so a valid mode can still accompany a
    // failed position.
    std::int32_t position = DxCtrlGetSensorMeasurementPosition(serial, product, &x, &y, 1);
    std::int32_t signal = DxCtrlGetInputSignalMode(serial, product, &mode);
    // The first of the two calls that failed tells the caller that its value is only the start value.
    std::int32_t code = !isDxSuccess(position) ? position : !isDxSuccess(signal) ? signal : 0;
    vora::FlexByteArray reply = replyStart(kMonitorReplyKind, "GetDynamicCapability");
    // The reader depends on this order of five 32-bit integers: code, sensor, x, y, mode. The
    // one-byte sensor flag is widened to match.
    reply.writeInt(code);
    reply.writeInt(hasSensor);
    reply.writeInt(x);
    reply.writeInt(y);
    reply.writeInt(mode);
    sendMonitorReply(mediator, request, reply);
}

void FlexDxSetHLGSystemGamma::operator()(vora::FlexMediator* mediator, const std::vector<std::string>& arguments)
{
    // Converting argument 2 first means that a short list or unreadable number throws before the
    // monitor is touched.
    std::int32_t value = fromText<std::int32_t>(arguments.at(2));
    const char* product = arguments.at(1).c_str();
    const char* serial = arguments.at(0).c_str();
    // This code stands if the support check fails. isDxSuccess tests the sign, so it has to be
    // negative for the reply to become an error.
    std::int32_t code = static_cast<std::int32_t>(vora::kErrorGeneral);
    if (DxCtrlSupportedHLGSystemGamma(serial, product)) {
        // The enable is sent ahead of the gamma value, and the reply reports the code of the gamma
        // call.
        DxCtrlSetHLGSystemGammaEnable(serial, product, true);
        code = DxCtrlSetHLGSystemGamma(serial, product, value);
    }
    hlgReply(mediator, arguments, "FlexDxSetHLGSystemGamma", code);
}

void FlexDxSetHLGSystemGammaClipping::operator()(vora::FlexMediator* mediator,
                                                 const std::vector<std::string>& arguments)
{
    // Any nonzero number means on. The reply repeats the request's own text, so "2" switches
    // clipping on and comes back as "2".
    bool on = fromText<std::int32_t>(arguments.at(2)) != 0;
    const char* product = arguments.at(1).c_str();
    const char* serial = arguments.at(0).c_str();
    std::int32_t code = static_cast<std::int32_t>(vora::kErrorGeneral);
    // Clipping support is queried only after gamma support was confirmed; both are needed before
    // the set.
    if (DxCtrlSupportedHLGSystemGamma(serial, product) && DxCtrlSupportedHLGSystemGammaClipping(serial, product))
        code = DxCtrlSetHLGSystemGammaClipping(serial, product, on);
    hlgReply(mediator, arguments, "FlexDxSetHLGSystemGammaClipping", code);
}

void FlexDxSetHLGSystemGammaEnable::operator()(vora::FlexMediator* mediator, const std::vector<std::string>& arguments)
{
    bool on = fromText<std::int32_t>(arguments.at(2)) != 0;
    const char* product = arguments.at(1).c_str();
    const char* serial = arguments.at(0).c_str();
    std::int32_t code = static_cast<std::int32_t>(vora::kErrorGeneral);
    if (DxCtrlSupportedHLGSystemGamma(serial, product))
        code = DxCtrlSetHLGSystemGammaEnable(serial, product, on);
    hlgReply(mediator, arguments, "FlexDxSetHLGSystemGammaEnable", code);
}

// Each macro line defines the class's call operator and uses the class name as the reply name, so
// renaming a class changes what clients receive. The type given is the one the text is converted
// to: for std::int8_t, "-1" goes through a 32-bit integer and arrives as -1.
VORA_DEFINE_GET_VALUE(FlexDxGetKeyLockState, DxCtrlKeyLockState, DxCtrlGetKeyLockState)
VORA_DEFINE_SET_ECHO(FlexDxSetKeyLockState, DxCtrlKeyLockState, DxCtrlSetKeyLockState)
VORA_DEFINE_SET_ECHO(FlexDxSetTimeoutKeyLock, std::uint16_t, DxCtrlSetTimeoutKeyLock)
VORA_DEFINE_SET_ECHO(FlexDxSetGammaAdjustmentState, std::int8_t, DxCtrlSetGammaAdjustmentState)

void FlexDxShowIndicatorOSD::operator()(vora::FlexMediator* mediator, const std::vector<std::string>& arguments)
{
    const char* product = arguments.at(1).c_str();
    const char* serial = arguments.at(0).c_str();
    DxCtrlKeyLockState value = 0;
    std::int32_t code = DxCtrlShowIndicatorOSD(serial, product, &value);
    // The cast selects the long overload of ReturnMessage.
    ReturnMessage(mediator, replyHead("FlexDxShowIndicatorOSD", arguments), isDxSuccess(code),
                  static_cast<long>(value));
}

void FlexDxHideIndicatorOSD::operator()(vora::FlexMediator* mediator, const std::vector<std::string>& arguments)
{
    std::int32_t value = fromText<std::int32_t>(arguments.at(2));
    const char* product = arguments.at(1).c_str();
    const char* serial = arguments.at(0).c_str();
    std::int32_t code = DxCtrlHideIndicatorOSD(serial, product, value);
    // A successful hide has no value to report, so zero fills the slot. It is written 0.0 because
    // a plain 0 would be ambiguous between the numeric overloads.
    ReturnMessage(mediator, replyHead("FlexDxHideIndicatorOSD", arguments), isDxSuccess(code), 0.0);
}

void FlexDxDisableColor::operator()(vora::FlexMediator* mediator, const std::vector<std::string>& arguments)
{
    std::int8_t value = fromText<std::int8_t>(arguments.at(2));
    const char* product = arguments.at(1).c_str();
    const char* serial = arguments.at(0).c_str();
    std::int8_t result = 0;
    std::int32_t code = DxCtrlDisableColor(serial, product, value, &result);
    Strings reply = replyHead("FlexDxDisableColor", arguments);
    // Built by hand because the result has to follow the echoed arguments, which ReturnEcho cannot
    // do. A request value of "1" with result 0 gives name, serial, product, "1", "0"; a failure
    // gives the first three and the error text.
    if (isDxSuccess(code)) {
        reply.insert(reply.end(), arguments.begin() + 2, arguments.end());
        reply.push_back(toText(result));
    } else {
        reply.push_back("Error");
    }
    mediator->sendAsync("Return", reply);
}

void FlexDxGetUsageTime::operator()(vora::FlexMediator* mediator, const std::vector<std::string>& arguments)
{
    const char* product = arguments.at(1).c_str();
    const char* serial = arguments.at(0).c_str();
    DxCtrlUsageTime usage{0, 0};
    std::int32_t code = DxCtrlGetUsageTime(serial, product, &usage);
    // Both values always, then "" or "Error".
    Strings reply = replyHead("FlexDxGetUsageTime", arguments);
    // The two values are added ahead of the success test, so the reply has six items whether the
    // call worked or not.
    reply.push_back(toText(usage.hours));
    // The cast makes the text an unsigned 32-bit number.
    reply.push_back(toText(static_cast<std::uint32_t>(usage.other)));
    ReturnMessage(mediator, reply, isDxSuccess(code), std::string());
}

} // namespace vora_proc
