// The exported trace functions.
#include "footmark/footmark.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "FootmarkFile.h"

namespace {

// Formats into a buffer of strlen(format) + 100 bytes, doubled up to four times;
// a message that still does not fit is left empty.
std::string formatMessage(const char* format, va_list args)
{
    // For "%s" the sizes are 102, 204, 408, 816 and 1632, so the longest message kept has 1631
    // characters.
    std::size_t size = std::strlen(format) + 100;
    std::vector<char> buf;
    for (int attempt = 0; attempt < 5; ++attempt, size *= 2) {
        buf.resize(size);
        // vsnprintf uses up its argument list, so each attempt needs a fresh copy.
        va_list copy;
        va_copy(copy, args);
        const int n = std::vsnprintf(buf.data(), size, format, copy);
        va_end(copy);
        // The count leaves out the terminating zero, so a count equal to size means the text was
        // cut.
        if (n >= 0 && static_cast<std::size_t>(n) < size)
            return std::string(buf.data(), static_cast<std::size_t>(n));
    }
    return {};
}

std::string traceLine(const char* format, va_list args)
{
    // Stamp, tab and newline are added outside the size limit, so an emptied message still gives a
    // complete line.
    return GetDateTimeString() + "\t" + formatMessage(format, args) + "\n";
}

void toStdout(const std::string& line)
{
    // One locked write and flush, so lines of different threads never mix.
    flockfile(stdout);
    // The unlocked calls rely on the stream lock taken above.
    fwrite_unlocked(line.data(), 1, line.size(), stdout);
    fflush_unlocked(stdout);
    funlockfile(stdout);
}

} // namespace

std::string GetDateTimeString()
{
    const std::time_t now = std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    char text[64];
    // tm_year counts from 1900 and tm_mon from 0, so 124 and 0 print as 2024-01.
    std::snprintf(text, sizeof text, "%04d-%02d-%02d\t%02d:%02d:%02d", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday,
                  tm.tm_hour, tm.tm_min, tm.tm_sec);
    return text;
}

extern "C" {

unsigned int footmark_libversion(void) { return 0x01000200u; }

void footmark_init(const char* path, unsigned int mode) { g_logf.open(path, mode); }

void cfootmark(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    const std::string line = traceLine(format, args);
    va_end(args);
    toStdout(line);
}

void cffootmark(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    const std::string line = traceLine(format, args);
    va_end(args);
    toStdout(line);
    // The same string goes to both places, so the two stamps cannot differ.
    g_logf.add(line.c_str());
}

void ffootmark(const char* format, ...)
{
    // This saves formatting when no file is open. add() checks again under its lock, since the
    // file may be closed in between.
    if (!g_logf.is_open())
        return;
    va_list args;
    va_start(args, format);
    const std::string line = traceLine(format, args);
    va_end(args);
    g_logf.add(line.c_str());
}

} // extern "C"
