// Failure detected by the procs plug-in or the sequence library itself, carrying its 32-bit result code.
#pragma once

#include <cstdint>
#include <exception>

class twerror_exception : public std::exception {
public:
    explicit twerror_exception(uint32_t code) : code(code) {}
    virtual ~twerror_exception() {}

    uint32_t code;
};
