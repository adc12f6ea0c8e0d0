// One USB serial converter under the D2XX calls whose device answers each write from a script the fuzzer wrote.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ftd2xx/D2xxBackend.h"

namespace twqz_fuzz {

// The script is a run of answers, one a write: a control byte, a length byte and that many bytes. The
// control byte's bits 0-1 say when the answer arrives (0 at the write, 1 half at the write and the rest
// at the next look, 2 one byte a look, 3 all at the second look), bit 2 fails the write, bit 3 lets the
// converter take only half the written bytes, bit 4 asks the device's touch-up. Once the script ends the
// device is silent.
class ScriptedD2xxBackend : public twqz::ftd2xx::D2xxBackend {
public:
    // Shapes an answer whose control byte asks it (a protocol's checksum, say).
    using TouchUp = std::function<void(std::string& answer, const std::string& request)>;

    ScriptedD2xxBackend(twqz::ftd2xx::D2xxDevice device, TouchUp touchUp);

    // The process's one device from now on, with the virtual clock that oversleeps while it is quiet.
    static std::shared_ptr<ScriptedD2xxBackend> install(const std::string& serial, const std::string& description,
                                                        TouchUp touchUp);

    // A new script; whatever the last one left unsaid is gone.
    void reset(const std::uint8_t* script, std::size_t size);
    // Nothing more comes before the next write: no answer is on its way.
    bool quiet() const { return pending_.empty(); }
    // Every byte the device sent or began to send since the reset, touched up, in order.
    const std::string& sent() const { return sent_; }
    // Handles opened on the device and not closed again.
    int openHandles() const { return opens_ - closes_; }

    std::optional<std::int32_t> fault(const char*) override { return std::nullopt; }
    void journal(const char*, const std::string&, std::int32_t) override {}
    std::vector<twqz::ftd2xx::D2xxDevice> devices() override { return {device_}; }
    std::string send(const std::string& serial, const std::string& bytes) override;
    bool open(const std::string& serial) override;
    void close(const std::string& serial) override;
    std::size_t write(const std::string& serial, const std::string& bytes, std::string* reply) override;
    std::string receive(const std::string& serial) override;
    void purge(const std::string& serial) override;

private:
    twqz::ftd2xx::D2xxDevice device_;
    TouchUp touchUp_;
    const std::uint8_t* script_ = nullptr;
    std::size_t size_ = 0, at_ = 0;
    // What is still on its way, and how it arrives.
    std::string pending_, sent_;
    int delivery_ = 0, looks_ = 0;
    int opens_ = 0, closes_ = 0;
};

} // namespace twqz_fuzz
