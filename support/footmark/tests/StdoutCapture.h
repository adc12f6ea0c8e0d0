// Sends this process's standard output to a file for one scope and hands back what arrived.
#pragma once
#include <string>

class StdoutCapture {
public:
    explicit StdoutCapture(const std::string& path);
    ~StdoutCapture(); // restores standard output
    StdoutCapture(const StdoutCapture&) = delete;
    StdoutCapture& operator=(const StdoutCapture&) = delete;

    // Restores standard output and returns everything written meanwhile.
    std::string finish();

private:
    std::string path_;
    int saved_ = -1;
};
