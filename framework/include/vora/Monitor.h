// One monitor that the monitor-control library found: its serial, product and the screen it shows.
#pragma once
#include <memory>
#include <string>

#include "vora/Screen.h"

namespace vora {

class Monitor {
public:
    Monitor(std::string serial, std::string product);
    Monitor(const Monitor&) = delete;
    Monitor& operator=(const Monitor&) = delete;

    const std::string& getSerial() const { return serial_; }
    const std::string& getProduct() const { return product_; }
    // The monitor's own copy of its screen, or null.
    const Screen* getScreen() const { return screen_.get(); }
    // Replaces the copy; null clears it.
    void setScreen(const Screen* screen);

private:
    std::string serial_;
    std::string product_;
    std::unique_ptr<Screen> screen_;
};

} // namespace vora
