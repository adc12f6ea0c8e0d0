// Base of the holders of a caller's callbacks and their user pointer.
#pragma once

class MCCallbackHandler {
public:
    virtual ~MCCallbackHandler() = default;
    virtual bool isAvailable() const = 0;

protected:
    void* user_ = nullptr;
};
