/*
 * Holds one stdio stream that can be replaced while other threads write; every access to it takes
 * the mutex.
 */
#include "FootmarkFile.h"

#include <cstring>

FootmarkFile g_logf;

FootmarkFile::~FootmarkFile() { close(); }

void FootmarkFile::open(const char* path, unsigned int mode)
{
    if (!path)
        return;
    std::lock_guard<std::mutex> lock(mutex_);
    if (stream_) {
        std::fclose(stream_);
        stream_ = nullptr;
    }
    // Opening for reading never creates a file. If it is missing, the call ends with no file open,
    // the previous one being closed already.
    if ((mode & 0xFFFFu) == 1) {
        std::FILE* probe = std::fopen(path, "re");
        if (!probe)
            return;
        std::fclose(probe);
    }
    // Mode 0x10001 passes the probe and then empties the file.
    stream_ = std::fopen(path, (mode >> 16) == 1 ? "we" : "ae");
}

void FootmarkFile::close()
{
    std::lock_guard<std::mutex> lock(mutex_);
    if (stream_) {
        std::fclose(stream_);
        stream_ = nullptr;
    }
}

bool FootmarkFile::is_open()
{
    std::lock_guard<std::mutex> lock(mutex_);
    return stream_ != nullptr;
}

void FootmarkFile::add(const char* line)
{
    std::lock_guard<std::mutex> lock(mutex_);
    if (!stream_)
        return;
    std::fwrite(line, 1, std::strlen(line), stream_);
    std::fflush(stream_);
}
