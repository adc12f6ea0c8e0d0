/*
 * Runs AppleScript through the host and reports failure as false. The controllers enter at
 * ExecuteAppleScriptWithSource, which hands the source to the main run loop and waits; there it is
 * compiled, run and its result copied out. The variant ending in OnThread does the same work
 * directly on the calling thread. The remaining functions convert paths and query applications by
 * name.
 */
#include "ypl/ScriptExecution.h"

#include <exception>
#include <vector>

#include "ScriptText.h"
#include "appkit/RunLoop.h"
#include "osa/ScriptHost.h"

using ypl::ScriptText;

bool ExecuteAppleScript(AppleScript* script, twqz::osa::Descriptor* result)
{
    if (!script || !script->compile())
        return false;
    try {
        const twqz::osa::RunResult run = twqz::osa::ScriptHost::current()->run(script->source());
        // The result is written only when the script succeeded and returned something, so
        // otherwise the caller's descriptor keeps its earlier value.
        if (run.ok && result && run.result.kind() != twqz::osa::Descriptor::Kind::None)
            *result = run.result;
        return run.ok;
    } catch (const std::exception&) {
        // The host failed beneath the script: an error like any other.
        return false;
    }
}

void ExecuteAppleScriptOnMainThread(AppleScript* script)
{
    twqz::appkit::RunLoop::Main().performAndWait([script] { ExecuteAppleScript(script, nullptr); });
}

bool ExecuteAppleScriptWithSourceOnThread(const std::string& source, twqz::osa::Descriptor* result)
{
    AppleScript script(source);
    return ExecuteAppleScript(&script, result);
}

bool ExecuteAppleScriptWithSource(const std::string& source, twqz::osa::Descriptor* result)
{
    bool ok = false;
    // The block refers to locals and to the caller's result, which works only because this call
    // waits for it to finish.
    twqz::appkit::RunLoop::Main().performAndWait([&] { ok = ExecuteAppleScriptWithSourceOnThread(source, result); });
    return ok;
}

// Splits at slashes and joins with colons, a leading slash becoming a leading colon:
// "/Volumes/A/b.pdf" gives ":Volumes:A:b.pdf" and "a/b" gives "a:b". Repeated slashes inside the
// path collapse into one separator.
std::string ChangePathSeparatorForAppleScript(const std::string& path)
{
    std::vector<std::string> components;
    if (!path.empty() && path[0] == '/')
        components.push_back("/");
    std::string part;
    for (const char c : path) {
        if (c != '/') {
            part += c;
        } else if (!part.empty()) {
            components.push_back(part);
            part.clear();
        }
    }
    if (!part.empty())
        components.push_back(part);
    else if (path.size() > 1 && path.back() == '/')
        components.push_back("/");
    std::string out;
    for (const auto& c : components) {
        if (c != "/")
            out += c;
        // Each component adds a colon, the root marker nothing else, so one surplus colon is left
        // at the end and removed below.
        out += ':';
    }
    if (!out.empty())
        out.pop_back();
    return out;
}

// Asks System Events for a process of this name; a failed script counts as not running.
bool IsApplicationExisting(const std::string& name)
{
    twqz::osa::Descriptor result;
    const std::string source = "tell application \"System Events\"\n"
                               "\tif exists application process \"" +
                               ScriptText::literal(name) +
                               "\" then return 1\n"
                               "end tell\n"
                               "return 0\n";
    return ExecuteAppleScriptWithSource(source, &result) && result.int32Value() != 0;
}

std::optional<std::string> GetApplicationVersion(const std::string& name)
{
    twqz::osa::Descriptor result;
    if (!ExecuteAppleScriptWithSource(ScriptText::tell(name, "\treturn version\n"), &result))
        return std::nullopt;
    return result.stringValue();
}
