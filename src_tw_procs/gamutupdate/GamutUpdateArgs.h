// What a front end asks of one gamut update, as the begin command carries it.
#pragma once

#include <cstdint>
#include <string>

struct GamutUpdateArgs {
    std::string serial, product;
    double targetLuminance = 0; // cd/m2
    void* sensor = nullptr;
    int32_t correlationID = 0;
    bool useCorrelationMatrix = false;
    int32_t correlationMatrixID = 0;
    std::string screenId;
    int32_t correctionType = 0;
    int32_t exCorrectionIndex = 0;
};
