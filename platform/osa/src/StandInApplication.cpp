/*
 * Answers just activate and version here, the latter from the stored string; for any other
 * statement it returns false with returned untouched, so a derived class can handle its own.
 */
#include "StandInApplication.h"

namespace twqz::osa {

StandInApplication::StandInApplication(std::string name, std::string bundlePath, std::string version)
    : name_(std::move(name)), bundlePath_(std::move(bundlePath)), version_(std::move(version))
{
}

bool StandInApplication::perform(const ScriptStatement& statement, const std::string&,
                                 std::optional<Descriptor>& returned)
{
    if (statement.op == "activate")
        return true;
    if (statement.op == "version") {
        returned = Descriptor::text(version_);
        return true;
    }
    return false;
}

} // namespace twqz::osa
