/*
 * Holds a script's source and compiles it through the host on demand, remembering success so that
 * only a failed compile is tried again.
 */
#include "ypl/AppleScript.h"

#include <exception>

#include "osa/ScriptHost.h"

AppleScript::AppleScript(std::string source) : source_(std::move(source)) {}

bool AppleScript::compile()
{
    if (!compiled_) {
        try {
            compiled_ = twqz::osa::ScriptHost::current()->compile(source_);
        } catch (const std::exception&) {
            compiled_ = false;
        }
    }
    return compiled_;
}
