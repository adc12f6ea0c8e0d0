// Text conversions and one-value Get/Set bodies shared by the strings-form monitor commands.
#pragma once
#include <cstdint>
#include <string>
#include <type_traits>
#include <vector>

#include "MonitorReply.h"
#include "vora/FlexMediator.h"
#include "vora/LexicalCast.h"

namespace vora_proc {

// 8-bit values go through a 32-bit integer, so "2" is 2 and not the character '2'.
template <typename T>
T fromText(const std::string& text)
{
    if constexpr (std::is_integral_v<T> && sizeof(T) == 1)
        return static_cast<T>(vora::lexical_cast<std::int32_t>(text));
    else
        return vora::lexical_cast<T>(text);
}

// 8-bit values are widened (keeping a signed type's sign) and written as numbers.
template <typename T>
std::string toText(T value)
{
    if constexpr (std::is_integral_v<T> && sizeof(T) == 1)
        return vora::lexical_cast<std::string>(static_cast<int>(value));
    else
        return vora::lexical_cast<std::string>(value);
}

// [name, serial, product, value or "Error"]; the value variable starts at 0.
template <typename T, typename Call>
void getValue(vora::FlexMediator* mediator, const Strings& arguments, const char* name, Call call)
{
    T value = 0;
    const char* product = arguments.at(1).c_str();
    const char* serial = arguments.at(0).c_str();
    std::int32_t code = call(serial, product, &value);
    ReturnMessage(mediator, replyHead(name, arguments), isDxSuccess(code), toText(value));
}

// Converts argument 2, calls, and echoes every argument from 2 on (or "Error").
template <typename T, typename Call>
void setEcho(vora::FlexMediator* mediator, const Strings& arguments, const char* name, Call call)
{
    T value = fromText<T>(arguments.at(2));
    const char* product = arguments.at(1).c_str();
    const char* serial = arguments.at(0).c_str();
    std::int32_t code = call(serial, product, value);
    ReturnEcho(mediator, name, arguments, isDxSuccess(code));
}

} // namespace vora_proc

#define VORA_DEFINE_GET_VALUE(Name, Type, Function)                                                                    \
    void Name::operator()(vora::FlexMediator* mediator, const std::vector<std::string>& arguments)                     \
    {                                                                                                                  \
        getValue<Type>(mediator, arguments, #Name,                                                                     \
                       [](const char* s, const char* p, Type* v) { return Function(s, p, v); });                       \
    }
#define VORA_DEFINE_SET_ECHO(Name, Type, Function)                                                                     \
    void Name::operator()(vora::FlexMediator* mediator, const std::vector<std::string>& arguments)                     \
    {                                                                                                                  \
        setEcho<Type>(mediator, arguments, #Name,                                                                      \
                      [](const char* s, const char* p, Type v) { return Function(s, p, v); });                         \
    }
