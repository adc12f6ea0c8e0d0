// The agent's logger: one root-logger channel chain (console and rotating file) and its log stream.
#pragma once

#include <Poco/LogStream.h>

#include <string>

#include "utils/NetAgentNamespace.h"

namespace tw {
namespace rizazoru {

// Builds the chain (console when `console`, the rotating file when the path is not empty, each
// behind an asynchronous channel when `asynchronous`), installs it and sets the level to
// "information". Replaces any chain installed before.
void SetupLogger(const std::string& logFilePath, bool asynchronous = false, bool console = true);

// The log stream of the calling thread on the root logger; a line ends with a line feed and
// becomes one message, so lines of different threads never mix.
Poco::LogStream& GetLogStream();

// Sets the root logger's level by name ("error", "warning", "information", "debug", ... or
// "1" to "8"). An unknown name logs a warning, keeps the level and returns false.
bool SetLogLevel(const std::string& levelName);

// True when SetLogLevel would accept the name.
bool IsLogLevelName(const std::string& levelName);

// Detaches the chain: later lines reach no channel and do not fail.
void ReleaseLogger();

} // namespace rizazoru
} // namespace tw
