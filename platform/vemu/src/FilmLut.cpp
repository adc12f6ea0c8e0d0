/*
 * Parses a text LUT into a list of nodes and interpolates colours from it. The constructor reports
 * failure through the verdict instead of throwing, and starts from the bad-format verdict so that
 * an early return needs to set only a different one. map() checks nothing itself, so it may be
 * called only after an OK verdict.
 */
#include "FilmLut.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <sstream>

#include "vemu/LibVemuEmulation.h"

namespace vemu {

namespace {

double clamp01(double v) { return v < 0 ? 0 : (v > 1 ? 1 : v); }

// The line without its comment and surrounding blanks.
std::string content(const std::string& line)
{
    // Without a '#', find gives npos and substr keeps the whole line.
    std::string s = line.substr(0, line.find('#'));
    const auto first = s.find_first_not_of(" \t\r");
    if (first == std::string::npos)
        return std::string();
    return s.substr(first, s.find_last_not_of(" \t\r") - first + 1);
}

bool number(std::istringstream& in, double& v)
{
    std::string word;
    if (!(in >> word))
        return false;
    char* end = nullptr;
    v = std::strtod(word.c_str(), &end);
    // The whole word must be consumed, so "0.5x" fails, as do nan and values outside 0..1.
    return end && *end == '\0' && std::isfinite(v) && v >= 0 && v <= 1;
}

} // namespace

FilmLut::FilmLut(const char* text, std::size_t length, int8_t* verdict)
{
    *verdict = LIBVEMU_FILMLUT_BAD_FORMAT;
    if (!text)
        return;
    std::istringstream lines(std::string(text, length));
    std::string line;
    std::size_t expected = 0;
    while (std::getline(lines, line)) {
        const std::string c = content(line);
        if (c.empty())
            continue;
        std::istringstream in(c);
        // A grid_ of 0 means the header is still to come; the first line with content must be it.
        if (grid_ == 0) {
            std::string key, extra;
            long n = 0;
            if (!(in >> key >> n) || key != "GRID" || (in >> extra))
                return;
            // Checked before n is cubed, which bounds the reservation at 65^3 = 274625 nodes.
            if (n < kMinGrid || n > kMaxGrid) {
                *verdict = LIBVEMU_FILMLUT_BAD_SIZE;
                return;
            }
            grid_ = static_cast<int>(n);
            expected = static_cast<std::size_t>(n * n * n);
            nodes_.reserve(expected);
            continue;
        }
        Colour node;
        std::string extra;
        if (!number(in, node[0]) || !number(in, node[1]) || !number(in, node[2]) || (in >> extra))
            return;
        // A surplus line is a size error, but only once it has parsed as a node.
        if (nodes_.size() == expected) {
            *verdict = LIBVEMU_FILMLUT_BAD_SIZE;
            return;
        }
        nodes_.push_back(node);
    }
    // Empty or comment-only text ends here, still with the bad-format verdict.
    if (grid_ == 0)
        return;
    *verdict = nodes_.size() == expected ? LIBVEMU_FILMLUT_OK : LIBVEMU_FILMLUT_BAD_SIZE;
}

FilmLut::Colour FilmLut::map(const Colour& rgb) const
{
    int lo[3];
    double f[3];
    for (int c = 0; c < 3; ++c) {
        const double pos = clamp01(rgb[static_cast<std::size_t>(c)]) * (grid_ - 1);
        // Keeps lo + 1 on the grid: with 33 points, an input of 1 gives pos 32, lo 31 and f 1.
        lo[c] = std::min(static_cast<int>(pos), grid_ - 2);
        f[c] = pos - lo[c];
    }
    Colour out{0, 0, 0};
    for (int dr = 0; dr < 2; ++dr)
        for (int dg = 0; dg < 2; ++dg)
            for (int db = 0; db < 2; ++db) {
                // The eight weights sum to 1; with each f at 0.5, every corner counts 1/8.
                const double w = (dr ? f[0] : 1 - f[0]) * (dg ? f[1] : 1 - f[1]) * (db ? f[2] : 1 - f[2]);
                const Colour& n = node(lo[0] + dr, lo[1] + dg, lo[2] + db);
                for (std::size_t c = 0; c < 3; ++c)
                    out[c] += w * n[c];
            }
    return out;
}

} // namespace vemu
