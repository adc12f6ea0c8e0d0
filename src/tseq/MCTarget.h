// The calibration target a caller sets and the steps read, with its defaults.
#pragma once

#include <optional>
#include <vector>

#include "tseq/MCTypes.h"

// Plain values that a calibrator holds and its steps read. A fresh target asks for policy 1, a
// white of 100 cd/m2, gamma 2.2 and the native gamut. Nothing is range-checked here.
class MCTarget {
public:
    struct Brightness {
        Brightness() = default;
        explicit Brightness(const MCBrightness& b) : type(b.type), value(b.value) {}
        bool is(MCBrightnessType t) const { return type == t; }

        MCBrightnessType type = 2;
        // Has a meaning with type 2 only; the minimum and maximum steps do not read it.
        double value = 100.0;
    };

    struct BlackLevel {
        BlackLevel() = default;
        explicit BlackLevel(const MCBlackLevel& b) : type(b.type), level(b.level), black(b.black) {}
        bool is(MCBlackLevelType t) const { return type == t; }

        MCBlackLevelType type = 0;
        double level = 0.0;
        colour black{};
    };

    struct WhitePoint {
        WhitePoint();
        explicit WhitePoint(const colour& c) : white(c) {}

        colour white;
    };

    struct Gamma {
        Gamma() = default;
        // The table is copied only for a non-null pointer and a non-zero count.
        Gamma(MCGammaType type, double gamma, const double* table, unsigned long count);
        bool is(MCGammaType t) const { return type == t; }

        MCGammaType type = 0;
        double gamma = 2.2;
        // Filled by the constructor whatever the type, but isSameAll looks at it for type 1 only.
        std::vector<double> table;
    };

    struct RGBGamma {
        // Whether the three channels follow one curve (serial and product are not used).
        bool isSameAll(const char* serial, const char* product) const;

        // Each channel defaults to type 0 with gamma 2.2, so an untouched set passes isSameAll.
        Gamma red;
        Gamma green;
        Gamma blue;
    };

    struct Gamut {
        Gamut() = default;
        Gamut(const MCGamut& g, MCGamutClipping c) : gamut(g), clipping(c != 0) {}
        // True when a primary is left at zero: the target is then the native gamut.
        bool isNative() const;

        // Value-initialised to zero primaries, which isNative reports as native until a gamut is
        // set.
        MCGamut gamut{};
        bool clipping = false;
    };

    class HLGSystemGamma {
    public:
        virtual ~HLGSystemGamma() = default;
        void setValue(const MCHLGSystemGamma* v);
        void setClipping(const MCHLGSystemGammaClipping* c);

        // Empty means not set, which differs from a stored 0. setValue copies the number as it is,
        // so -1 ends up as a stored value, not as an empty one.
        std::optional<int32_t> value;
        std::optional<int32_t> clipping;
        bool applied = false;
    };

    // Each setting stays empty until its setter is called, so a reader can tell an explicit 0 from
    // a setting that was never given. The setters only fill; to clear a setting, reset its
    // optional directly.
    class AdvancedSettings {
    public:
        virtual ~AdvancedSettings() = default;
        void setHue(int v) { hue = v; }
        void setSaturation(int v) { saturation = v; }
        void setBlackLevel(const MCAdvancedSettingsBlackLevel& v) { blackLevel = v; }
        void set6ColorHue(const MC6ColorValue& v) { sixColorHue = v; }
        void set6ColorSaturation(const MC6ColorValue& v) { sixColorSaturation = v; }
        void set6ColorLightness(const MC6ColorValue& v) { sixColorLightness = v; }

        std::optional<int> hue;
        std::optional<int> saturation;
        std::optional<MCAdvancedSettingsBlackLevel> blackLevel;
        std::optional<MC6ColorValue> sixColorHue;
        std::optional<MC6ColorValue> sixColorSaturation;
        std::optional<MC6ColorValue> sixColorLightness;
    };

    virtual ~MCTarget() = default;

    bool isPolicy(MCPolicy p) const { return policy == p; }

    MCPolicy policy = 1;
    Brightness brightness;
    BlackLevel blackLevel;
    WhitePoint whitePoint;
    RGBGamma gamma;
    Gamut gamut;
    HLGSystemGamma hlgSystemGamma;
    AdvancedSettings advancedSettings;
};
