// One result code's name and one-line text, and the look-up over a family's table of them.
#pragma once

#include <cstddef>

namespace vora {

template <typename Code>
struct CodeName {
    Code code;
    const char* name;
    const char* text;

    // The entry of `code` in `table`, or nullptr when the family does not define it.
    template <std::size_t N>
    static const CodeName* find(const CodeName (&table)[N], Code code)
    {
        for (const CodeName& e : table)
            if (e.code == code)
                return &e;
        return nullptr;
    }

    // The name and text of `code`, "unknown" and "unknown result code" for a value not in `table`.
    template <std::size_t N>
    static const char* nameIn(const CodeName (&table)[N], Code code)
    {
        const CodeName* e = find(table, code);
        return e ? e->name : "unknown";
    }
    template <std::size_t N>
    static const char* textIn(const CodeName (&table)[N], Code code)
    {
        const CodeName* e = find(table, code);
        return e ? e->text : "unknown result code";
    }
};

} // namespace vora
