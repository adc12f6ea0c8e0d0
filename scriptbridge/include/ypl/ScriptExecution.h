// Running scripts (on the main thread from any thread), the path form scripts take, and two application queries.
#pragma once

#include <optional>
#include <string>

#include "osa/Descriptor.h"
#include "ypl/AppleScript.h"

// True when the script ran without an error; its result, when there is one, is copied into *result
// when result is given. Compiles first when needed; a script that does not compile runs nothing.
// Runs on the calling thread.
bool ExecuteAppleScript(AppleScript* script, twqz::osa::Descriptor* result);
// The same on the main thread, waiting for it; the outcome is dropped.
void ExecuteAppleScriptOnMainThread(AppleScript* script);
// Builds a script from the source and runs it on the calling thread.
bool ExecuteAppleScriptWithSourceOnThread(const std::string& source, twqz::osa::Descriptor* result = nullptr);
// The same on the main thread: at once there, else handed to the main run loop while the caller waits.
bool ExecuteAppleScriptWithSource(const std::string& source, twqz::osa::Descriptor* result = nullptr);
// "/Users/a/b.pdf" as ":Users:a:b.pdf"; "/" and "" give "".
std::string ChangePathSeparatorForAppleScript(const std::string& path);
// True when a process of that application runs (asked of System Events).
bool IsApplicationExisting(const std::string& name);
// The application's version text; nothing when the script failed.
std::optional<std::string> GetApplicationVersion(const std::string& name);
