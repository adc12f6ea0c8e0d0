// The trace file that ffootmark and cffootmark write to.
#pragma once
#include <cstdio>
#include <mutex>

class FootmarkFile {
public:
    FootmarkFile() = default;
    ~FootmarkFile(); // closes an open file
    FootmarkFile(const FootmarkFile&) = delete;
    FootmarkFile& operator=(const FootmarkFile&) = delete;

    void open(const char* path, unsigned int mode);
    void close();
    bool is_open();
    // Writes the line unchanged and flushes.
    void add(const char* line);

private:
    // Writers may run on any thread; the stream is swapped only under this lock.
    std::mutex mutex_;
    std::FILE* stream_ = nullptr;
};

// The library's one trace file.
extern FootmarkFile g_logf;
