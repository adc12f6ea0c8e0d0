// One controlled application, addressed by name: launch, activate and quit by script.
#pragma once

#include <string>

#include "osa/Descriptor.h"

class AnotherAppController {
public:
    explicit AnotherAppController(const std::string& appName);
    virtual ~AnotherAppController() = default;

    std::string appName() const { return name_; }
    // Sends the activate script (its outcome does not count) and answers whether the application now runs.
    bool launch();
    bool quit();
    bool activate();

protected:
    // The lines inside a tell block to the application, run on the main thread.
    bool runInTell(const std::string& lines, twqz::osa::Descriptor* result = nullptr) const;
    // The name as it stands inside a script string.
    std::string quotedName() const;

private:
    std::string name_;
};
