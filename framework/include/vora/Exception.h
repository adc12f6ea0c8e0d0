// The framework's exception family: each carries a result code and a message.
#pragma once
#include <exception>
#include <string>

#include "vora/ErrorCode.h"

namespace vora {

// Carries a result code and message from a throw to its handler, which must use getMessage()
// because what() is not overridden here.
class exception : public std::exception {
public:
    exception(ErrorCode code, std::string message);
    explicit exception(std::string message);

    ErrorCode getCode() const { return code_; }
    // The reference is valid only while the exception object lives.
    const std::string& getMessage() const { return message_; }

private:
    ErrorCode code_;
    std::string message_;
};

class invalid_argument : public exception {
public:
    explicit invalid_argument(std::string message);
};

class timeout_error : public exception {
public:
    explicit timeout_error(std::string message);
};

class invalid_connection : public exception {
public:
    explicit invalid_connection(std::string message);
};

// A sibling of the types above, so only its own handler or a base-class one catches it.
class no_data : public exception {
public:
    explicit no_data(std::string message);
};

} // namespace vora
