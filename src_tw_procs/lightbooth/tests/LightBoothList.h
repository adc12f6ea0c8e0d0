// A light-box list reply as a test front end reads it: the job handle when it has one, then the boxes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "vora/FlexByteArray.h"

struct LightBoothList {
    int32_t handle = 0;
    std::vector<std::pair<int32_t, std::string>> boxes; // product type, serial
    std::size_t left = 0;                               // bytes after the list

    static LightBoothList parse(const std::vector<unsigned char>& bytes, bool withHandle)
    {
        vora::FlexByteArray b(bytes.data(), static_cast<unsigned>(bytes.size()));
        LightBoothList l;
        if (withHandle)
            l.handle = b.readInt();
        const int32_t n = b.readInt();
        for (int32_t i = 0; i < n && !b.shortRead(); ++i) {
            const int32_t type = b.readInt();
            l.boxes.emplace_back(type, b.readString());
        }
        l.left = b.bytesAvailable();
        return l;
    }
};
