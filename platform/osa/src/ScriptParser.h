// Compiles the script texts the stand-in applications understand into statements.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "ScriptStatement.h"
#include "ScriptToken.h"

namespace twqz::osa {

// Not a script engine: every statement (and every loop the bridge writes) is a fixed line pattern
// with slots for its strings and numbers; any other text is a syntax error.
class ScriptParser {
public:
    // Nothing on a syntax error.
    static std::optional<std::vector<ScriptStatement>> parse(const std::string& source);
    // Tokens of the whole text, newlines included; nothing on a bad character or literal.
    // With slots, "%s" and the like are slot tokens (for patterns).
    static std::optional<std::vector<ScriptToken>> tokenize(const std::string& text, bool slots = false);
};

} // namespace twqz::osa
