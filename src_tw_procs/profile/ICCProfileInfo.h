// The summary of one profile file: its path, name, description, class and colour space.
#pragma once

#include <cstdint>
#include <string>

typedef uint32_t icProfileClassSignature;
typedef uint32_t icColorSpaceSignature;

class ICCProfileInfo {
public:
    std::string path;
    std::string fileName;
    std::string desc;
    icProfileClassSignature deviceClass = 0;
    icColorSpaceSignature colorSpace = 0;

    // Reads the file; false (the record unchanged) when it cannot be opened, or false with the
    // fields read so far when its class or colour space cannot be read.
    bool init(const std::string& profilePath);

private:
    void storeDesc(int32_t handle);
};
