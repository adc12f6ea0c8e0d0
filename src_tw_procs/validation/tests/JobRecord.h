// A validation job record as a front end writes it, one member a field, so that a test changes one at a time.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "vora/FlexByteArray.h"

struct JobRecord {
    std::string serial, product, sensor;
    int32_t correctionType = 2;
    int32_t correlationIndex = 0, correlationMatrixIndex = 0;
    double correlationY = 0, correlationX = 0, correlationy = 0;
    int32_t extraCorrectionIndex = 0;
    int32_t centreX = 960, centreY = 600;
    std::string screenId;
    std::string kind = "RGB";
    // Written as the count; without one, the size of the patch list.
    std::optional<int32_t> count;
    std::array<double, 3> white{};
    // RGB: R, G, B, X, Y, Z; CMYK: C, M, Y, K (percent), L*, a*, b*.
    std::vector<std::vector<double>> patches;
    std::string chart;
    double cellWidth = 1, cellHeight = 1;
    int32_t rows = 0, columns = 0;
    int32_t viewer = 113;
    int32_t viewerX = 0, viewerY = 0, viewerWidth = 1920, viewerHeight = 1200;
    int32_t adaptation = 1;

    void write(vora::FlexByteArray& b) const
    {
        b.writeString(serial);
        b.writeString(product);
        b.writeString(sensor);
        b.writeInt(correctionType);
        b.writeInt(correlationIndex);
        b.writeInt(correlationMatrixIndex);
        b.writeDouble(correlationY, 6);
        b.writeDouble(correlationX, 6);
        b.writeDouble(correlationy, 6);
        b.writeInt(extraCorrectionIndex);
        b.writeInt(centreX);
        b.writeInt(centreY);
        b.writeString(screenId);
        b.writeString(kind);
        b.writeInt(count.value_or(static_cast<int32_t>(patches.size())));
        const bool rgb = kind == "RGB";
        if (rgb)
            for (double v : white)
                b.writeDouble(v, 6);
        for (const auto& p : patches)
            for (double v : p)
                b.writeDouble(v, 6);
        if (rgb)
            return;
        b.writeString(chart);
        b.writeDouble(cellWidth, 6);
        b.writeDouble(cellHeight, 6);
        b.writeInt(rows);
        b.writeInt(columns);
        b.writeInt(viewer);
        b.writeInt(viewerX);
        b.writeInt(viewerY);
        b.writeInt(viewerWidth);
        b.writeInt(viewerHeight);
        b.writeInt(adaptation);
    }
    std::vector<unsigned char> bytes() const
    {
        vora::FlexByteArray b;
        write(b);
        return std::vector<unsigned char>(b.data(), b.data() + b.size());
    }
};
