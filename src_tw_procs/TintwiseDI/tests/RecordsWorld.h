// The records' tests: monitors with and without HLG and V5 self-calibration, byte images built item by item.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "testworld/SimWorld.h"
#include "testworld/WorldBuilder.h"
#include "twqz_test/TempDir.h"
#include "vora/FlexByteArray.h"

// A byte image written item by item with the Flex codec.
class Wire {
public:
    Wire& b(bool v);
    Wire& i(int32_t v);
    Wire& h(int16_t v);
    Wire& d(double v, unsigned digits = 6);
    Wire& s(const std::string& v);
    Wire& append(const Wire& other);
    // Another writer's output appended as it stands.
    Wire& append(const vora::FlexByteArray& other);

    std::vector<unsigned char> bytes() const;
    std::size_t size() const { return a_.size(); }
    // A reader over the image.
    vora::FlexByteArray reader() const;

private:
    vora::FlexByteArray a_;
};

std::vector<unsigned char> bytesOf(const vora::FlexByteArray& a);

// One calibration target as the front end sends it; tests change one field per case.
struct TargetWire {
    int32_t id = 0x10007; // only the low 16 bits count
    int32_t active = 1;
    int32_t clipping = 1;
    int32_t correction = 0;
    int32_t correlationId = 0;
    bool useMatrix = false;
    int32_t matrixId = 0;
    int32_t deviceId = 1;
    std::string luminanceKind = "Value";
    double luminance = 120.0;
    double white[2] = {0.3127, 0.329};
    double primaries[6] = {0.64, 0.33, 0.30, 0.60, 0.15, 0.06};
    int32_t time[5] = {0x12024, 6, 15, 10, 30};
    int32_t executionTime = 4321;
    bool enabled = true;
    int32_t brightness = 40;
    int32_t contrast = 50;
    double gains[3] = {0.98, 0.95, 0.9};
    double emulation[9] = {1, 0.01, 0, 0, 1, 0.02, 0.03, 0, 1};
    bool resultValid = true;
    // Item 41.
    int32_t hlgSystemGamma = 3;
    bool hlgClipping = true;
    int32_t lutCount = 3;
    std::vector<double> lut = {0.1, 0.5, 0.9, 0.2, 0.6, 0.95, 0.3, 0.7, 1.0};
    // Items 42 to 45.
    double black = 0.25;
    std::string gammaType = "Numeric";
    Wire gammaItems = Wire().d(2.2);
    int32_t priority = 2;

    // Items 1 to 40, then 41 when v5 and the result is valid, then 42 to 45 when v5.
    Wire wire(bool v5) const;
};

class RecordsWorld : public ::testing::Test {
protected:
    // Colour modes, no HLG.
    static constexpr const char* kPlainS = "71000001";
    static constexpr const char* kPlainP = "RK201";
    // Colour modes with HLG system gamma and its clipping.
    static constexpr const char* kHlgS = "72000001";
    static constexpr const char* kHlgP = "RK202";
    // Fifth-generation self-calibration.
    static constexpr const char* kV5S = "73000001";
    static constexpr const char* kV5P = "RK203";
    // Older self-calibration (V3 target records).
    static constexpr const char* kV3S = "74000001";
    static constexpr const char* kV3P = "RK204";

    RecordsWorld();
    ~RecordsWorld() override;

    static twqz_test::WorldBuilder worldBuilder();
    // A fresh world with these faults; the journal is on.
    void installWorld(const twqz_test::WorldBuilder& world);
    int calls(const std::string& function) const { return sim_.journal().count(function); }

    twqz_test::TempDir dir_;
    twqz_test::SimWorld sim_{dir_.path()};
};
