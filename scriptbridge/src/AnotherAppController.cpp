/*
 * Starts, quits and activates an application known by name, and wraps script lines in a tell block
 * for it. launch ignores the script's result and looks for the application among the running ones,
 * while the other operations report whether their script succeeded.
 */
#include "ypl/AnotherAppController.h"

#include <exception>
#include <filesystem>

#include "ScriptText.h"
#include "osa/ScriptHost.h"
#include "ypl/ScriptExecution.h"

using ypl::ScriptText;

AnotherAppController::AnotherAppController(const std::string& appName) : name_(appName) {}

std::string AnotherAppController::quotedName() const { return ScriptText::literal(name_); }

bool AnotherAppController::runInTell(const std::string& lines, twqz::osa::Descriptor* result) const
{
    return ExecuteAppleScriptWithSource(ScriptText::tell(name_, lines), result);
}

bool AnotherAppController::launch()
{
    // The script may fail while the application still comes up: the process list decides.
    ExecuteAppleScriptWithSource("tell application \"" + quotedName() + "\"\nactivate\nend tell");
    try {
        // Compares the bundle's file name without its last extension, so "/Applications/Adobe
        // Acrobat.app" matches only the exact name "Adobe Acrobat".
        for (const auto& app : twqz::osa::ScriptHost::current()->runningApplications())
            if (std::filesystem::path(app.bundlePath).stem().string() == name_)
                return true;
    } catch (const std::exception&) {
        // No process list: nothing is known to run.
    }
    return false;
}

bool AnotherAppController::quit()
{
    return ExecuteAppleScriptWithSource("quit application \"" + quotedName() + "\"\n");
}

bool AnotherAppController::activate()
{
    return ExecuteAppleScriptWithSource("activate application \"" + quotedName() + "\"\n");
}
