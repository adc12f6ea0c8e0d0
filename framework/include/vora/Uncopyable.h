// Base that forbids copying: the framework's objects own threads, sockets and locks.
#pragma once

namespace vora {

class Uncopyable {
protected:
    Uncopyable() = default;
    ~Uncopyable() = default;

public:
    Uncopyable(const Uncopyable&) = delete;
    Uncopyable& operator=(const Uncopyable&) = delete;
};

} // namespace vora
