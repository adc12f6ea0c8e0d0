// Thrown when a library the plug-in loads at run time cannot be opened.
#pragma once

#include <exception>

class load_dll_exception : public std::exception {
public:
    const char* what() const noexcept override { return "load_dll_exception"; }
};
