// Attribute helpers shared by the world and store parsers (private to the library).
#pragma once

#include <cerrno>
#include <cstdlib>
#include <string>
#include <tinyxml2.h>
#include <vector>

#include "sim/SimError.h"

namespace twqz::sim::xml {

inline std::string where(const tinyxml2::XMLElement& e)
{
    return "<" + std::string(e.Name()) + "> at line " + std::to_string(e.GetLineNum());
}

inline bool has(const tinyxml2::XMLElement& e, const char* name) { return e.Attribute(name) != nullptr; }

// The default stands in only for an absent attribute; one that is present but empty yields an
// empty string.
inline std::string text(const tinyxml2::XMLElement& e, const char* name, const std::string& dflt = "")
{
    const char* v = e.Attribute(name);
    return v ? std::string(v) : dflt;
}

// Numbers accept decimal, 0x hex and a leading minus.
inline double parseNumber(const std::string& s, const std::string& context)
{
    const char* p = s.c_str();
    char* end = nullptr;
    // The strto functions set errno on failure but never clear it, so a stale ERANGE would reject
    // a good number.
    errno = 0;
    double v;
    // A bare "0x" is too short for this branch; strtod then stops at the x and the check below
    // refuses it.
    if (s.size() > 2 && (s.compare(0, 2, "0x") == 0 || s.compare(0, 2, "0X") == 0))
        v = static_cast<double>(std::strtoull(p, &end, 16));
    else if (s.size() > 3 && (s.compare(0, 3, "-0x") == 0 || s.compare(0, 3, "-0X") == 0))
        v = -static_cast<double>(std::strtoull(p + 1, &end, 16));
    else
        v = std::strtod(p, &end);
    // Demands that the whole string was consumed: "", "5 " and "12px" all throw, as does an
    // overflow such as 1e999.
    if (end == p || *end != '\0' || errno == ERANGE)
        throw SimError(SimError::Kind::Corrupt, "bad number '" + s + "' in " + context);
    return v;
}

inline double number(const tinyxml2::XMLElement& e, const char* name, double dflt)
{
    const char* v = e.Attribute(name);
    return v ? parseNumber(v, where(e) + " attribute " + name) : dflt;
}

// Splits at runs of blanks and commas, so "1, 2,,3" gives three numbers and an empty string none.
inline std::vector<double> numbers(const std::string& s, const std::string& context)
{
    std::vector<double> out;
    std::size_t i = 0;
    while (i < s.size()) {
        while (i < s.size() && (s[i] == ' ' || s[i] == '\t' || s[i] == '\n' || s[i] == '\r' || s[i] == ','))
            ++i;
        std::size_t j = i;
        while (j < s.size() && !(s[j] == ' ' || s[j] == '\t' || s[j] == '\n' || s[j] == '\r' || s[j] == ','))
            ++j;
        if (j > i)
            out.push_back(parseNumber(s.substr(i, j - i), context));
        i = j;
    }
    return out;
}

// An empty result means the attribute is absent when expected is above 0, because a wrong count
// throws. Passing 0 turns the count check off.
inline std::vector<double> numbers(const tinyxml2::XMLElement& e, const char* name, std::size_t expected)
{
    const char* v = e.Attribute(name);
    if (!v)
        return {};
    auto out = numbers(std::string(v), where(e) + " attribute " + name);
    if (expected && out.size() != expected)
        throw SimError(SimError::Kind::Corrupt,
                       where(e) + " attribute " + name + " needs " + std::to_string(expected) + " numbers");
    return out;
}

} // namespace twqz::sim::xml
