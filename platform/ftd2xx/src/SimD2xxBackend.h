// The D2XX back end over the simulated world's light boxes on USB and its USB colorimeters (the world of
// $TWQZ_SIM_DIR at each call).
#pragma once

#include "ftd2xx/D2xxBackend.h"

namespace twqz::sim {
class UsbColorimeter;
}

namespace twqz::ftd2xx {

class SimD2xxBackend : public D2xxBackend {
public:
    // What a light box's converter reports.
    static constexpr const char* kDescription = "Light Box";
    static constexpr std::uint32_t kDeviceId = 0x0F1E6001;

    std::optional<std::int32_t> fault(const char* function) override;
    void journal(const char* function, const std::string& args, std::int32_t status) override;
    std::vector<D2xxDevice> devices() override;
    std::string send(const std::string& serial, const std::string& bytes) override;
    std::size_t write(const std::string& serial, const std::string& bytes, std::string* reply) override;
    std::string receive(const std::string& serial) override;
    void purge(const std::string& serial) override;
    void setLine(const std::string& serial, const D2xxLine& line) override;

    // What a colorimeter's converter reports besides its description.
    static constexpr std::uint32_t kColorimeterId = 0x04036001;

private:
    // The colorimeter of that serial, or nullptr for a light box.
    static std::shared_ptr<sim::UsbColorimeter> colorimeter(const std::string& serial);
};

} // namespace twqz::ftd2xx
