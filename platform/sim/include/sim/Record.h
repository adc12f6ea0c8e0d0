// A little-endian byte record with typed fields at fixed offsets, for the monitor's stored records.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "sim/SimError.h"

namespace twqz::sim {

class Record {
public:
    // Size of one packed colour record (4-byte packing: the temperature sits between doubles).
    static constexpr std::size_t kColourSize = 140;

    explicit Record(std::size_t size, std::uint8_t fill = 0) : bytes_(size, fill) {}
    explicit Record(std::vector<std::uint8_t> bytes) : bytes_(std::move(bytes)) {}

    const std::vector<std::uint8_t>& bytes() const { return bytes_; }
    std::size_t size() const { return bytes_.size(); }

    template <typename T>
    T get(std::size_t offset) const
    {
        check(offset, sizeof(T));
        T v;
        std::memcpy(&v, bytes_.data() + offset, sizeof(T));
        return v;
    }
    template <typename T>
    void put(std::size_t offset, T v)
    {
        check(offset, sizeof(T));
        std::memcpy(bytes_.data() + offset, &v, sizeof(T));
    }

    // X, Y, Z, x, y of a packed colour record starting at `offset`.
    void putColourXYZxy(std::size_t offset, double X, double Y, double Z, double x, double y)
    {
        put<double>(offset + 56, X);
        put<double>(offset + 64, Y);
        put<double>(offset + 72, Z);
        put<double>(offset + 80, x);
        put<double>(offset + 88, y);
    }
    double colourX(std::size_t offset) const { return get<double>(offset + 56); }
    double colourY(std::size_t offset) const { return get<double>(offset + 64); }
    double colourZ(std::size_t offset) const { return get<double>(offset + 72); }
    double colourx(std::size_t offset) const { return get<double>(offset + 80); }
    double coloury(std::size_t offset) const { return get<double>(offset + 88); }

private:
    void check(std::size_t offset, std::size_t n) const
    {
        if (offset + n > bytes_.size())
            throw SimError(SimError::Kind::BadArgument, "record field at " + std::to_string(offset) +
                                                            " outside a record of " + std::to_string(bytes_.size()) +
                                                            " bytes");
    }

    std::vector<std::uint8_t> bytes_;
};

} // namespace twqz::sim
