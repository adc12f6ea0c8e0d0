// A value together with its error; reading the value of a failed result throws the error.
#pragma once

#include <utility>

#include "ResultBase.h"

namespace ozk {

template <typename T, typename E = Error>
class Result : public ResultBase {
public:
    Result(T value) : ResultBase(E(0)), value_(std::move(value)) {}
    Result(E error) : ResultBase(error), value_() {}

    const T& value() const
    {
        if (error_.code() < 0)
            throw error_;
        return value_;
    }

private:
    T value_;
};

} // namespace ozk
