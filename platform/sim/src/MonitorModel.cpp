/*
 * Turns a model's XML element into a checked description of a monitor type and answers questions
 * about it. fromXml() reads the attributes and children, fills in defaults, derives the colour
 * matrix and then has resolveFamilies() fit the catalogue's value families to this model. That
 * order is needed because table sizes and limits come from the facts, curve and primaries read
 * before. Default tables and brightness conversions are worked out on request by const methods.
 */
#include "sim/MonitorModel.h"

#include "XmlUtil.h"
#include "sim/SimError.h"
#include "sim/ValueCatalog.h"

#include <algorithm>
#include <cmath>
#include <sstream>

namespace twqz::sim {

namespace {

// Takes x and y pairs in the order red, green, blue, white. It solves for the weight of each
// primary that makes their sum equal white, then scales the columns by these weights, so linear
// RGB 1, 1, 1 maps to white at Y 1.
Mat3 primariesMatrix(const std::array<double, 8>& p)
{
    // Columns: XYZ of each primary at unit Y, scaled so R + G + B = white at Y 1.
    Vec3 r = xyYToXYZ(p[0], p[1], 1), g = xyYToXYZ(p[2], p[3], 1), b = xyYToXYZ(p[4], p[5], 1);
    Vec3 w = xyYToXYZ(p[6], p[7], 1);
    Mat3 m = Mat3::fromColumns(r, g, b);
    // Three primaries on one line span no colour area, and the matrix would have no usable
    // inverse.
    if (std::fabs(m.determinant()) < 1e-12)
        throw SimError(SimError::Kind::Corrupt, "model primaries are collinear");
    Vec3 s = m.inverse() * w;
    return m * Mat3::diagonal(s);
}

} // namespace

std::shared_ptr<MonitorModel> MonitorModel::fromXml(const tinyxml2::XMLElement& e)
{
    auto m = std::make_shared<MonitorModel>();
    m->product_ = xml::text(e, "product");
    if (m->product_.empty() || m->product_.size() > 16)
        throw SimError(SimError::Kind::Corrupt, xml::where(e) + ": product of 1 to 16 characters needed");
    std::string modes = xml::text(e, "modes", "preset");
    if (modes != "preset" && modes != "colour")
        throw SimError(SimError::Kind::Corrupt, xml::where(e) + ": modes must be \"preset\" or \"colour\"");
    m->colourModes_ = modes == "colour";
    for (double p : xml::numbers(e, "presets", 0))
        m->presets_.push_back(static_cast<int>(p));
    // Colour-mode models may have no presets at all, so only the others get a fallback.
    if (!m->colourModes_ && m->presets_.empty())
        m->presets_ = {7, 28};

    // Paired with factDefaults by position: a new key needs its default at the same index. A
    // missing "lut8" thus reads as 256.
    static const char* factKeys[] = {"lut8",           "lut10",         "frontLUT",   "matrices",
                                     "grid",           "calRecordSize", "calRecords", "selfTargets",
                                     "selfIndexCount", "selfCalLUT",    "modeCount",  "selfCalDurationMs",
                                     "width",          "height",        "sensorKind"};
    static const long factDefaults[] = {256, 1024, 1024, 1, 17, 4096, 1, 10, 1, 1024, 1, 60000, 1920, 1200, 1};
    for (std::size_t i = 0; i < sizeof factKeys / sizeof factKeys[0]; ++i)
        m->facts_[factKeys[i]] = static_cast<long>(xml::number(e, factKeys[i], static_cast<double>(factDefaults[i])));
    long grid = m->facts_["grid"];
    // The grid needs 2 points because the default grid divides by grid - 1. The upper bound limits
    // memory: 65 points already make 274625 nodes of three values.
    if (grid < 2 || grid > 65 || m->facts_["matrices"] < 1 || m->facts_["lut8"] < 2 || m->facts_["lut10"] < 2 ||
        m->facts_["frontLUT"] < 2 || m->facts_["calRecordSize"] < 1 || m->facts_["calRecords"] < 1)
        throw SimError(SimError::Kind::Corrupt, xml::where(e) + ": a table size is out of range");
    // Derived after the range check, so it always fits the grid: 17 gives 4913.
    m->facts_["grid3"] = grid * grid * grid;

    // Collected first and applied after the loop, so a value element may stand before the
    // luminance or primaries it builds on. The pointers belong to the XML document and are used
    // before this method returns.
    std::map<std::string, const tinyxml2::XMLElement*> overrides;
    for (auto* c = e.FirstChildElement(); c; c = c->NextSiblingElement()) {
        std::string n = c->Name();
        if (n == "primaries") {
            const char* keys[] = {"red", "green", "blue", "white"};
            for (int i = 0; i < 4; ++i) {
                auto v = xml::numbers(*c, keys[i], 2);
                if (v.empty())
                    throw SimError(SimError::Kind::Corrupt, xml::where(*c) + ": " + keys[i] + " missing");
                // primariesMatrix relies on this layout; blue, for instance, lands at 4 and 5.
                m->primaries_[i * 2] = v[0];
                m->primaries_[i * 2 + 1] = v[1];
            }
        } else if (n == "tone") {
            m->tone_ = {xml::number(*c, "red", 2.2), xml::number(*c, "green", 2.2), xml::number(*c, "blue", 2.2)};
            // Written as a negated range so that NaN is refused too.
            for (double g : m->tone_)
                if (!(g > 0.5 && g < 5))
                    throw SimError(SimError::Kind::Corrupt, xml::where(*c) + ": tone exponent out of range");
        } else if (n == "luminance") {
            auto steps = xml::numbers(*c, "steps", 0), cd = xml::numbers(*c, "cd", 0);
            if (steps.size() < 2 || steps.size() != cd.size())
                throw SimError(SimError::Kind::Corrupt,
                               xml::where(*c) + ": steps and cd need equal lists of 2 or more");
            for (std::size_t i = 0; i < steps.size(); ++i) {
                // Strictly rising steps keep whiteLuminance from dividing by zero and make the
                // first and last points the limits of the range.
                if ((i > 0 && steps[i] <= steps[i - 1]) || cd[i] <= 0)
                    throw SimError(SimError::Kind::Corrupt, xml::where(*c) + ": steps must rise and cd be positive");
                m->luminance_.emplace_back(steps[i], cd[i]);
            }
        } else if (n == "black") {
            m->blackLevel_ = xml::number(*c, "cd", 0.1);
        } else if (n == "sensor") {
            m->hasSensor_ = true;
            m->sensor_.deviceId = static_cast<int>(xml::number(*c, "device", 9));
            m->sensorRect_ = {static_cast<long>(xml::number(*c, "x", 0)), static_cast<long>(xml::number(*c, "y", 0)),
                              static_cast<long>(xml::number(*c, "width", 100)),
                              static_cast<long>(xml::number(*c, "height", 100))};
            auto mm = xml::numbers(*c, "mismatch", 9);
            if (!mm.empty())
                std::copy(mm.begin(), mm.end(), m->sensor_.mismatch.m.begin());
            m->sensor_.noiseRelative = xml::number(*c, "noiseRelative", 0);
            m->sensor_.noiseAbsolute = xml::number(*c, "noiseAbsolute", 0);
            auto dark = xml::numbers(*c, "darkOffset", 3);
            if (!dark.empty())
                m->sensor_.darkOffset = {dark[0], dark[1], dark[2]};
            // A sensor element brings its feature along; the features list need not repeat it.
            m->features_.insert("Sensor");
        } else if (n == "features") {
            std::istringstream in(c->GetText() ? c->GetText() : "");
            std::string f;
            while (in >> f)
                m->features_.insert(f);
        } else if (n == "value") {
            std::string name = xml::text(*c, "name");
            if (!ValueCatalog::find(name))
                throw SimError(SimError::Kind::Corrupt, xml::where(*c) + ": unknown value family '" + name + "'");
            // If a family is named twice, the last element wins.
            overrides[name] = c;
        }
    }
    if (m->luminance_.empty())
        m->luminance_ = {{0, 40}, {100, 400}};
    m->rgbToXYZ_ = primariesMatrix(m->primaries_);
    m->features_.insert(m->colourModes_ ? "Mode" : "PresetMode");
    m->resolveFamilies(overrides);
    return m;
}

// Works on a copy of each catalogue entry in three stages: sizes from the facts, limits and
// defaults from this model, then the XML overrides. The overrides come last so that they win over
// both.
void MonitorModel::resolveFamilies(const std::map<std::string, const tinyxml2::XMLElement*>& overrides)
{
    for (const auto& base : ValueCatalog::all()) {
        ValueFamily f = base;
        // With a fact of 256 and a factor of 3 the count is 768. An unknown key gives 0, which the
        // rest of the code treats as a variable length.
        if (!f.countKey.empty())
            f.count = static_cast<std::size_t>(fact(f.countKey)) * f.countFactor;
        if (!f.indexKey.empty()) {
            f.indexMin = 0;
            f.indexMax = fact(f.indexKey) - 1;
        }
        if (f.name == "BrightnessForStep") {
            f.min = luminance_.front().first;
            f.max = luminance_.back().first;
            f.defaults = {f.max};
        } else if (f.name == "NativeResolution") {
            f.defaults = {static_cast<double>(fact("width")), static_cast<double>(fact("height"))};
        } else if (f.name == "SensorMeasurementPosition") {
            // The centre in whole pixels, as a monitor reports its sensor position.
            const int centreX = sensorRect_[0] + sensorRect_[2] / 2;
            // Integer division drops the half: y 10 and height 101 give 60.
            const int centreY = sensorRect_[1] + sensorRect_[3] / 2;
            f.defaults = {static_cast<double>(centreX), static_cast<double>(centreY)};
        } else if (f.name == "SensorMeasurementRect") {
            f.defaults.assign(sensorRect_.begin(), sensorRect_.end());
        } else if (f.name == "SystemChromaticity") {
            f.defaults.assign(primaries_.begin(), primaries_.end());
        } else if (f.name == "PresetMode" && !presets_.empty()) {
            // Preset 7 is preferred when the model has it; otherwise the first one listed is the
            // default.
            f.defaults = {std::find(presets_.begin(), presets_.end(), 7) != presets_.end() ? 7.0
                                                                                           : double(presets_.front())};
        } else if (f.name == "Mode") {
            f.max = static_cast<double>(fact("modeCount") - 1);
        } else if (f.name == "MaxCandela" || f.name == "FactoryMaxCandela") {
            f.defaults = {luminance_.back().second};
        } else if (f.name == "SelfCalResultSettingV5.LUT") {
            // Sets the upper limit for three channels, not a fixed count: 1024 entries allow up to
            // 3072 numbers.
            f.maxCount = 3 * static_cast<std::size_t>(fact("selfCalLUT"));
        }
        auto it = overrides.find(f.name);
        if (it != overrides.end()) {
            const auto& c = *it->second;
            f.min = xml::number(c, "min", f.min);
            f.max = xml::number(c, "max", f.max);
            if (xml::has(c, "count"))
                f.count = static_cast<std::size_t>(xml::number(c, "count", 1));
            auto d = xml::numbers(c, "default", 0);
            if (!d.empty())
                f.defaults = d;
            if (f.max < f.min)
                throw SimError(SimError::Kind::Corrupt, xml::where(c) + ": max below min");
        }
        families_.emplace(f.name, std::move(f));
    }
}

// An unknown key reads as 0 instead of failing, so callers must be ready for that.
long MonitorModel::fact(const std::string& key) const
{
    auto it = facts_.find(key);
    return it == facts_.end() ? 0 : it->second;
}

// Returns null for an unknown name. The pointer refers into the model and must not outlive it.
const ValueFamily* MonitorModel::family(const std::string& name) const
{
    auto it = families_.find(name);
    return it == families_.end() ? nullptr : &it->second;
}

// Expands a family's default rule into the full list of numbers; nothing is cached, so each call
// builds the list again.
std::vector<double> MonitorModel::defaultNumbers(const ValueFamily& f) const
{
    std::size_t n = f.count;
    std::vector<double> out;
    switch (f.shape) {
    case DefaultShape::Constant:
        // Without a fixed count the list is returned at its own length.
        if (n == 0)
            return f.defaults;
        out.resize(n);
        // A short list is stretched by repeating its last value: 1, 2 with a count of 4 gives 1,
        // 2, 2, 2. An empty list gives zeros.
        for (std::size_t i = 0; i < n; ++i)
            out[i] = f.defaults.empty() ? 0.0 : f.defaults[std::min(i, f.defaults.size() - 1)];
        return out;
    case DefaultShape::Ramp: {
        // Channels lie one after another. With 768 values and 3 channels each gets 256, rising
        // from 0 to 1 in steps of 1/255.
        std::size_t per = n / static_cast<std::size_t>(f.channels);
        out.resize(n);
        for (int c = 0; c < f.channels; ++c)
            for (std::size_t i = 0; i < per; ++i)
                out[c * per + i] = per > 1 ? double(i) / double(per - 1) : 0.0;
        return out;
    }
    case DefaultShape::Identity:
        out.resize(n == 0 ? 9 : n);
        // Sets places 0, 4 and 8 of each group of nine, the diagonal of a 3x3 matrix; 18 values
        // hold two such matrices.
        for (std::size_t i = 0; i < out.size(); ++i)
            out[i] = (i % 9) % 4 == 0 ? 1.0 : 0.0;
        return out;
    case DefaultShape::Levels: {
        out.resize(n);
        // Spreads 0 to 255 evenly in whole numbers; with 17 entries the second is 15.94, rounded
        // to 16.
        for (std::size_t i = 0; i < n; ++i)
            out[i] = n > 1 ? std::round(255.0 * double(i) / double(n - 1)) : 0.0;
        return out;
    }
    case DefaultShape::Grid3D: {
        long g = fact("grid");
        std::vector<double> lv(static_cast<std::size_t>(g));
        // The factor 257 stretches 8-bit levels to 16 bits exactly, as 255 * 257 is 65535. On a
        // grid of 17 the second level is 16 * 257 = 4112.
        for (long i = 0; i < g; ++i)
            lv[i] = std::round(255.0 * double(i) / double(g - 1)) * 257.0;
        out.resize(static_cast<std::size_t>(g * g * g * 3));
        std::size_t k = 0;
        // Blue changes fastest and red slowest, so node (r, gg, b) starts at ((r * g + gg) * g +
        // b) * 3.
        for (long r = 0; r < g; ++r)
            for (long gg = 0; gg < g; ++gg)
                for (long b = 0; b < g; ++b) {
                    out[k++] = lv[r];
                    out[k++] = lv[gg];
                    out[k++] = lv[b];
                }
        return out;
    }
    }
    return out;
}

std::vector<std::uint8_t> MonitorModel::defaultBytes(const ValueFamily& f) const
{
    // The prefix is laid over the fill and cut if it is longer than the record.
    std::vector<std::uint8_t> out(f.count, f.fill);
    for (std::size_t i = 0; i < f.prefix.size() && i < out.size(); ++i)
        out[i] = f.prefix[i];
    return out;
}

// Interpolates linearly between the curve's points and stays at the end values outside them. On
// the default curve, 0 to 40 and 100 to 400, step 50 gives 220.
double MonitorModel::whiteLuminance(double step) const
{
    if (step <= luminance_.front().first)
        return luminance_.front().second;
    for (std::size_t i = 1; i < luminance_.size(); ++i) {
        // The first point at or above the step closes the segment, and the one before it lies
        // below.
        if (step <= luminance_[i].first) {
            const auto& a = luminance_[i - 1];
            const auto& b = luminance_[i];
            return a.second + (b.second - a.second) * (step - a.first) / (b.first - a.first);
        }
    }
    return luminance_.back().second;
}

// Tries every whole step in the curve's range, so it also works where the curve does not rise
// steadily. On the default curve 222 cd gives 51, since 223.6 is nearer than 220. On a tie the
// lower step stays, because only a smaller error replaces it.
long MonitorModel::stepForLuminance(double cd) const
{
    long lo = static_cast<long>(luminance_.front().first), hi = static_cast<long>(luminance_.back().first);
    long best = lo;
    double bestErr = 1e300;
    for (long s = lo; s <= hi; ++s) {
        double err = std::fabs(whiteLuminance(double(s)) - cd);
        if (err < bestErr) {
            bestErr = err;
            best = s;
        }
    }
    return best;
}

double MonitorModel::maxWhiteLuminance() const { return luminance_.back().second; }

} // namespace twqz::sim
