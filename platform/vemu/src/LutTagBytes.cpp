#include "LutTagBytes.h"

#include <lcms2_plugin.h>

#include <cstring>

#include "VemuException.h"
#include "vemu/LibVemu.h"

namespace vemu {

namespace {

constexpr uint32_t kLut16 = 0x6D667432;   // 'mft2'
constexpr uint32_t kLutAtoB = 0x6D414220; // 'mAB '
constexpr uint32_t kLutBtoA = 0x6D424120; // 'mBA '
constexpr uint32_t kCurve = 0x63757276;   // 'curv'
constexpr size_t kTypeBase = 8;           // type signature and four reserved bytes
constexpr size_t kLutDirectory = 32;      // type base, channels, padding and the five offsets of a lutAtoB or lutBtoA

// Big-endian writes into a buffer sized beforehand; the tag starts on a four-byte boundary of the file, so
// alignment within the tag is alignment in the file.
class TagBuffer {
public:
    explicit TagBuffer(size_t size) : bytes_(size) {}

    size_t at() const { return at_; }
    void u8(uint8_t v) { bytes_[at_++] = v; }
    void u16(uint16_t v)
    {
        bytes_[at_] = uint8_t(v >> 8);
        bytes_[at_ + 1] = uint8_t(v);
        at_ += 2;
    }
    void u32(uint32_t v)
    {
        u16(uint16_t(v >> 16));
        u16(uint16_t(v));
    }
    void u32At(size_t at, uint32_t v)
    {
        const size_t keep = at_;
        at_ = at;
        u32(v);
        at_ = keep;
    }
    void fixed(double v) { u32(uint32_t(_cmsDoubleTo15Fixed16(v))); }
    void table(const std::vector<uint16_t>& t)
    {
        uint8_t* to = bytes_.data() + at_;
        for (uint16_t v : t) {
            to[0] = uint8_t(v >> 8);
            to[1] = uint8_t(v);
            to += 2;
        }
        at_ += 2 * t.size();
    }
    void typeBase(uint32_t sig)
    {
        u32(sig);
        u32(0);
    }
    // Zeros to the next four-byte boundary; the buffer starts zeroed.
    void align() { at_ = (at_ + 3) & ~size_t(3); }

    std::vector<uint8_t> done()
    {
        if (at_ != bytes_.size())
            throw VemuException(LIBVEMU_ERR_FAILED, "the LUT tag's size was misjudged");
        return std::move(bytes_);
    }

private:
    std::vector<uint8_t> bytes_;
    size_t at_ = 0;
};

size_t aligned(size_t n) { return (n + 3) & ~size_t(3); }

// A curve of a lutAtoB or lutBtoA: a curveType, aligned.
size_t curveBytes(const std::vector<uint16_t>& t) { return aligned(kTypeBase + 4 + 2 * t.size()); }

size_t curvesBytes(const LutTagBytes::Curves& c) { return curveBytes(*c[0]) + curveBytes(*c[1]) + curveBytes(*c[2]); }

void writeCurves(TagBuffer& out, const LutTagBytes::Curves& c)
{
    for (const std::vector<uint16_t>* t : c) {
        out.typeBase(kCurve);
        out.u32(uint32_t(t->size()));
        out.table(*t);
        out.align();
    }
}

// The grid of a lutAtoB or lutBtoA: points per channel (sixteen of them), precision 2 and padding, the values,
// aligned.
size_t clutBytes(const std::vector<uint16_t>& grid) { return aligned(16 + 4 + 2 * grid.size()); }

void writeClut(TagBuffer& out, int points, const std::vector<uint16_t>& grid)
{
    for (int i = 0; i < 16; ++i)
        out.u8(i < 3 ? uint8_t(points) : 0);
    out.u8(2);
    out.u8(0);
    out.u8(0);
    out.u8(0);
    out.table(grid);
    out.align();
}

void requireGrid(int points, const std::vector<uint16_t>& grid)
{
    if (points < 2 || points > 255 || grid.size() != size_t(points) * size_t(points) * size_t(points) * 3)
        throw VemuException(LIBVEMU_ERR_FAILED, "the LUT tag's grid does not match its size");
}

void requireOneLength(const LutTagBytes::Curves& c)
{
    if (c[0]->size() > 0xFFFF || c[1]->size() != c[0]->size() || c[2]->size() != c[0]->size())
        throw VemuException(LIBVEMU_ERR_FAILED, "the lut16 tag's curves differ in length");
}

void writeLutHeader(TagBuffer& out, uint32_t sig)
{
    out.typeBase(sig);
    out.u8(3);
    out.u8(3);
    out.u16(0);
}

// A lutAtoB or lutBtoA, laid out from the device side: A curves, grid, then M curves and matrix where given, B
// curves; the directory holds their offsets in the order B, matrix, M, grid, A.
std::vector<uint8_t> lutAB(uint32_t sig, const LutTagBytes::Curves& a, int points, const std::vector<uint16_t>& grid,
                           const LutTagBytes::Curves* m, const double* matrix, const LutTagBytes::Curves& b)
{
    requireGrid(points, grid);
    constexpr size_t kMatrixBytes = 12 * 4; // nine entries and three offsets
    TagBuffer out(kLutDirectory + curvesBytes(a) + clutBytes(grid) + (m ? curvesBytes(*m) + kMatrixBytes : 0) +
                  curvesBytes(b));
    writeLutHeader(out, sig);
    const size_t directory = out.at();
    for (int i = 0; i < 5; ++i)
        out.u32(0);
    const uint32_t offsetA = uint32_t(out.at());
    writeCurves(out, a);
    const uint32_t offsetClut = uint32_t(out.at());
    writeClut(out, points, grid);
    uint32_t offsetM = 0, offsetMatrix = 0;
    if (m) {
        offsetM = uint32_t(out.at());
        writeCurves(out, *m);
        offsetMatrix = uint32_t(out.at());
        for (int i = 0; i < 9; ++i)
            out.fixed(matrix[i]);
        for (int i = 0; i < 3; ++i)
            out.u32(0);
    }
    const uint32_t offsetB = uint32_t(out.at());
    writeCurves(out, b);
    out.u32At(directory, offsetB);
    out.u32At(directory + 4, offsetMatrix);
    out.u32At(directory + 8, offsetM);
    out.u32At(directory + 12, offsetClut);
    out.u32At(directory + 16, offsetA);
    return out.done();
}

} // namespace

std::vector<uint8_t> LutTagBytes::lut16(const double* matrix, const Curves& input, int points,
                                        const std::vector<uint16_t>& grid, const Curves& output)
{
    requireGrid(points, grid);
    requireOneLength(input);
    requireOneLength(output);
    const size_t in = input[0]->size(), outEntries = output[0]->size();
    TagBuffer out(kTypeBase + 4 + 9 * 4 + 4 + 2 * (3 * in + grid.size() + 3 * outEntries));
    out.typeBase(kLut16);
    out.u8(3);
    out.u8(3);
    out.u8(uint8_t(points));
    out.u8(0);
    static const double kIdentity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    for (int i = 0; i < 9; ++i)
        out.fixed((matrix ? matrix : kIdentity)[i]);
    out.u16(uint16_t(in));
    out.u16(uint16_t(outEntries));
    for (const std::vector<uint16_t>* t : input)
        out.table(*t);
    out.table(grid);
    for (const std::vector<uint16_t>* t : output)
        out.table(*t);
    return out.done();
}

std::vector<uint8_t> LutTagBytes::lutAtoB(const Curves& a, int points, const std::vector<uint16_t>& grid,
                                          const Curves& b)
{
    return lutAB(kLutAtoB, a, points, grid, nullptr, nullptr, b);
}

std::vector<uint8_t> LutTagBytes::lutBtoA(const Curves& b, const double matrix[9], const Curves& m, int points,
                                          const std::vector<uint16_t>& grid, const Curves& a)
{
    return lutAB(kLutBtoA, a, points, grid, &m, matrix, b);
}

} // namespace vemu
