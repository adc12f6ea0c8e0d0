/*
 * Pins the memory layout of the colour records, which callers share byte for byte.
 */
#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>

#include "huecalc/huecalc.h"

TEST(ColourRecords, ClearedColourReadsZeroEverywhere)
{
    colour c;
    // The non-zero fill proves that the zeros come from the assignment, not from memory that
    // happened to be clear.
    std::memset(&c, 0xAB, sizeof c);
    c = colour{};
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(&c);
    for (size_t i = 0; i < sizeof c; ++i)
        ASSERT_EQ(bytes[i], 0u) << "byte " << i;
    EXPECT_EQ(c.colourTemperature, 0u);
    EXPECT_EQ(c.L, 0.0);
    EXPECT_EQ(c.reserved2, 0.0);
}

TEST(ColourRecords, FieldOrderMatchesTheSharedLayout)
{
    EXPECT_EQ(offsetof(colour, cyan), 0u);
    EXPECT_EQ(offsetof(colour, red), 4 * 8u);
    EXPECT_EQ(offsetof(colour, X), 7 * 8u);
    EXPECT_EQ(offsetof(colour, x), 10 * 8u);
    // The temperature sits between doubles; 4-byte packing keeps the record at 140 bytes.
    EXPECT_EQ(offsetof(colour, colourTemperature), 12 * 8u);
    // Offset 100 is not a multiple of 8; natural alignment would pad L to 104.
    EXPECT_EQ(offsetof(colour, L), 12 * 8u + 4);
    EXPECT_EQ(offsetof(colour, reserved2), 16 * 8u + 4);
    EXPECT_EQ(sizeof(colour), 140u);
    // Five records of 140 bytes with no gap between them.
    EXPECT_EQ(sizeof(PrimaryColours), 700u);
    EXPECT_EQ(offsetof(PrimaryColours, white), 3 * sizeof(colour));
    EXPECT_EQ(offsetof(PrimaryColours, black), 4 * sizeof(colour));
}
