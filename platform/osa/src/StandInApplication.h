// A running application of the stand-in script host: the statements every application understands.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "ScriptStatement.h"
#include "osa/Descriptor.h"

namespace twqz::osa {

class StandInApplication {
public:
    StandInApplication(std::string name, std::string bundlePath, std::string version);
    virtual ~StandInApplication() = default;
    StandInApplication(const StandInApplication&) = delete;
    StandInApplication& operator=(const StandInApplication&) = delete;

    const std::string& name() const { return name_; }
    const std::string& bundlePath() const { return bundlePath_; }

    // Runs one statement of a tell block; javaScript is the script's text variable. False is a run
    // error (a statement the application does not understand, a document that is not there);
    // a value in returned ends the script with it.
    virtual bool perform(const ScriptStatement& statement, const std::string& javaScript,
                         std::optional<Descriptor>& returned);
    // The open documents as the stand-in names them (paths for a viewer of files), oldest first.
    virtual std::vector<std::string> documents() const { return {}; }

private:
    std::string name_, bundlePath_, version_;
};

} // namespace twqz::osa
