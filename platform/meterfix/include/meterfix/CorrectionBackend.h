// What the correction store needs beneath it: the stored entries, a lock every process honours, and the test hooks.
#pragma once

#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace twqz::meterfix {

class CorrectionBackend {
public:
    virtual ~CorrectionBackend() = default;

    // Test hooks: a fault injected for the exported function (its result code), and the call journal.
    virtual std::optional<std::int32_t> fault(const char* function) = 0;
    virtual void journal(const char* function, const std::string& args, std::int32_t code) = 0;
    // The result code a failure of this back end stands for.
    virtual std::int32_t errorCode(const std::exception& e) = 0;

    // The stored entries as last written; nothing when none were ever stored.
    virtual std::optional<std::string> read() = 0;
    // Replaces the stored entries whole: a reader sees the old or the new text, never a part.
    virtual void replace(const std::string& text) = 0;
    // Runs `body` holding the store's lock, so the read-change-write of two processes never interleaves.
    virtual void locked(const std::function<void()>& body) = 0;

    // The process's back end: the simulated world's store unless a test installed another.
    static std::shared_ptr<CorrectionBackend> current();
    // Replaces the process's back end (tests); nullptr brings the simulated store back.
    static void install(std::shared_ptr<CorrectionBackend> backend);
};

} // namespace twqz::meterfix
