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
long replySigned(std::int64_t v) { return static_cast<std::int32_t>(v); }

} // namespace

#define VORA_DEFINE_ADJUSTMENT_PAIR(Suffix, Type, Reply, GetCall, SetCall)                                             \
    void FlexDxGet##Suffix::operator()(vora::FlexMediator* mediator, const std::vector<std::string>& arguments)        \
    {                                                                                                                  \
        Type v = 0;                                                                                                    \
        const char* p = arguments.at(1).c_str();                                                                       \
        const char* s = arguments.at(0).c_str();                                                                       \
        std::int32_t code = GetCall;                                                                                   \
        ReturnMessage(mediator, replyHead("FlexDxGet" #Suffix, arguments), isDxSuccess(code),                          \
                      reply##Reply(static_cast<std::int64_t>(v)));                                                     \
    }                                                                                                                  \
    void FlexDxSet##Suffix::operator()(vora::FlexMediator* mediator, const std::vector<std::string>& arguments)        \
    {                                                                                                                  \
        std::int32_t v = vora::lexical_cast<std::int32_t>(arguments.at(2));                                            \
        const char* p = arguments.at(1).c_str();                                                                       \
        const char* s = arguments.at(0).c_str();                                                                       \
        std::int32_t code = SetCall;                                                                                   \
        ReturnMessage(mediator, replyHead("FlexDxSet" #Suffix, arguments), isDxSuccess(code), arguments[2]);           \
    }
VORA_ADJUSTMENT_PAIRS(VORA_DEFINE_ADJUSTMENT_PAIR)
#undef VORA_DEFINE_ADJUSTMENT_PAIR

} // namespace vora_proc
