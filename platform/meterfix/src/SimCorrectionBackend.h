// The correction store of the simulated world: one file in the world folder, under the world's lock.
#pragma once

#include "meterfix/CorrectionBackend.h"

namespace twqz::meterfix {

class SimCorrectionBackend : public CorrectionBackend {
public:
    std::optional<std::int32_t> fault(const char* function) override;
    void journal(const char* function, const std::string& args, std::int32_t code) override;
    std::int32_t errorCode(const std::exception& e) override;
    std::optional<std::string> read() override;
    void replace(const std::string& text) override;
    void locked(const std::function<void()>& body) override;
};

} // namespace twqz::meterfix
