// Builds "FlexTWFinishMain" requests and reads their reply, for the tests.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tests/FrameRecorder.h"
#include "vora/FlexByteArray.h"

// The three numeric fields start at 1 and found at false, so a reply that never arrived cannot
// pass for a successful one full of zeros.
struct FinishReply {
    std::string serial, product;
    int32_t error = 1, targetResult = 1, flag = 1;
    bool found = false;
};

// Matches on the full message name, the fixed prefix followed directly by serial and product. The
// search does not stop at a hit, so with several matching messages the last one decides all the
// fields. Without a match the defaults of FinishReply come back.
inline FinishReply finishReplyOf(const std::vector<FrameRecorder::Message>& sent, const std::string& serial,
                                 const std::string& product)
{
    FinishReply r;
    for (const auto& m : sent)
        if (m.name == "FlexTWFinishMainComplete" + serial + product) {
            // The reads must keep the order of the reply: two strings, then three integers.
            vora::FlexByteArray b(m.bytes.data(), static_cast<unsigned>(m.bytes.size()));
            r.serial = b.readString();
            r.product = b.readString();
            r.error = b.readInt();
            r.targetResult = b.readInt();
            r.flag = b.readInt();
            // Set only if the five reads used up the whole message. A reply with extra bytes fills
            // the fields and still leaves found false.
            r.found = b.bytesAvailable() == 0;
        }
    return r;
}

// The five measured colours, X Y Z each: red, green, blue, white, black.
struct MeasuredColours {
    double xyz[15] = {41.2, 21.3, 1.9, 35.8, 71.5, 11.9, 18.0, 7.2, 95.0, 95.05, 100.0, 108.9, 0.1, 0.1, 0.1};
    void write(vora::FlexByteArray& a) const
    {
        for (double v : xyz)
            a.writeDouble(v, 6);
    }
    // Scales the white to luminance Y.
    void setWhiteY(double y)
    {
        // Index 10 is the Y of the white, the fourth triple, and must not be zero. Scaling X, Y
        // and Z by the same factor keeps the chromaticity: setWhiteY(150) on the default white
        // gives k = 1.5 and 142.575, 150, 163.35.
        const double k = y / xyz[10];
        for (int i = 9; i < 12; ++i)
            xyz[i] *= k;
    }
};

// Section of the single self-calibration target writer.
struct SingleTarget {
    int32_t id = 7;
    int32_t kind = 0;
    int32_t corrector = 0;
    MeasuredColours colours;
    int32_t gamut = 1;
    int32_t time[5] = {2026, 12, 21, 9, 30};
    void write(vora::FlexByteArray& a) const
    {
        a.writeInt(id);
        // With a negative id the section consists of the id alone.
        if (id < 0)
            return;
        a.writeInt(kind);
        a.writeInt(corrector);
        a.writeString("unused");
        colours.write(a);
        a.writeInt(gamut);
        for (int32_t t : time)
            a.writeInt(t);
    }
};

// One entry of the list writer.
struct ListEntry {
    int32_t id = 11;
    int32_t full = 1;
    int32_t clipping = 0;
    int32_t kind = 0;
    int32_t correlation = 0;
    bool fromMatrix = false;
    int32_t matrix = 0;
    int32_t corrector = 0;
    MeasuredColours colours;
    int32_t gamut = 1;
    int32_t brightness = 40, contrast = 50;
    double gains[3] = {0.98, 0.95, 1.0};
    double emulation[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    int32_t time[5] = {2026, 12, 21, 9, 30};
    int32_t executionTime = 1234;
    bool enabled = true;
    // V5 part, only written when v5 is true and enabled.
    int32_t hlgGamma = 2;
    bool hlgClipping = false;
    int32_t lutLength = 0;
    double black = 0.2;
    std::string gammaType = "Numeric";
    double gammaValue = 2.2;
    int32_t priority = 1;
    std::string pqVariant = "PQ_1000";
    std::string hlgClippingText = "HLG_On";
    int32_t hlgSystemGamma = 3;
    int32_t gammaLutLength = 4;

    // The entry has three possible ends: after enabled, after the three tables if full is not 1,
    // or after priority. The field order is the wire format, so a field moved here shifts what the
    // reader gets for the ones behind it.
    void write(vora::FlexByteArray& a, bool v5) const
    {
        a.writeInt(id);
        a.writeInt(full);
        a.writeInt(clipping);
        a.writeInt(kind);
        a.writeInt(correlation);
        a.writeBool(fromMatrix);
        a.writeInt(matrix);
        a.writeInt(corrector);
        colours.write(a);
        a.writeInt(gamut);
        a.writeInt(brightness);
        a.writeInt(contrast);
        for (double g : gains)
            a.writeDouble(g, 6);
        for (double m : emulation)
            a.writeDouble(m, 6);
        for (int32_t t : time)
            a.writeInt(t);
        a.writeInt(executionTime);
        a.writeBool(enabled);
        if (!v5 || !enabled)
            return;
        a.writeInt(hlgGamma);
        a.writeBool(hlgClipping);
        a.writeInt(lutLength);
        // Three tables follow one another, each with lutLength values. A length of 4 gives 0,
        // 0.25, 0.5, 0.75, and a length of 0 writes none. The cast to double avoids an integer
        // division, which would make them all 0.
        for (int c = 0; c < 3; ++c)
            for (int i = 0; i < lutLength; ++i)
                a.writeDouble(i / double(lutLength), 6);
        if (full != 1)
            return;
        a.writeDouble(black, 6);
        a.writeString(gammaType);
        // The type text decides what stands between it and the priority. A type that none of these
        // branches names, such as "L*", adds nothing.
        if (gammaType == "Numeric")
            a.writeDouble(gammaValue, 6);
        if (gammaType == "PQ")
            a.writeString(pqVariant);
        if (gammaType == "HLG") {
            a.writeString(hlgClippingText);
            a.writeInt(hlgSystemGamma);
        }
        if (gammaType == "LUT" || gammaType == "LUT24") {
            a.writeInt(gammaLutLength);
            for (int i = 0; i < gammaLutLength; ++i)
                a.writeDouble(i / double(gammaLutLength), 6);
        }
        a.writeInt(priority);
    }
};

// The finish request up to its target section.
inline vora::FlexByteArray finishHead(const std::string& serial, const std::string& product, bool withMode,
                                      int32_t copy = 0, bool saveEmulation = false, bool matrixKind = false)
{
    vora::FlexByteArray a;
    a.writeString(serial);
    a.writeString(product);
    // The mode integer is left out altogether when not wanted, so the copy value then follows the
    // product directly.
    if (withMode)
        a.writeInt(1);
    a.writeInt(copy);
    a.writeBool(saveEmulation);
    a.writeBool(matrixKind);
    return a;
}
