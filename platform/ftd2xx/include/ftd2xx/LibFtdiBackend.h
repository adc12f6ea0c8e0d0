// The D2XX back end over real FTDI converters through libftdi1 and libusb-1.0 (chosen with TWQZ_D2XX=libftdi).
#pragma once

#include <map>
#include <memory>
#include <mutex>

#include "ftd2xx/D2xxBackend.h"

struct ftdi_context;

namespace twqz::ftd2xx {

class LibFtdiBackend : public D2xxBackend {
public:
    // vendor 0 lists the FTDI vendor's usual converters; a test names its own.
    explicit LibFtdiBackend(int vendor = 0, int product = 0);
    ~LibFtdiBackend() override;

    std::optional<std::int32_t> fault(const char*) override { return std::nullopt; }
    void journal(const char*, const std::string&, std::int32_t) override {}
    std::vector<D2xxDevice> devices() override;
    // Streams like the colorimeter: the answer comes in through receive().
    std::string send(const std::string& serial, const std::string& bytes) override;
    bool open(const std::string& serial) override;
    void close(const std::string& serial) override;
    std::size_t write(const std::string& serial, const std::string& bytes, std::string* reply) override;
    std::string receive(const std::string& serial) override;
    bool answersInFlight() const override { return true; }
    void purge(const std::string& serial) override;
    void setLine(const std::string& serial, const D2xxLine& line) override;

private:
    ftdi_context* context(const std::string& serial);

    int vendor_, product_;
    std::mutex mutex_;
    std::map<std::string, ftdi_context*> open_;
};

} // namespace twqz::ftd2xx
