// One statement of a compiled script: what it asks of which application, with its values in order.
#pragma once

#include <string>
#include <vector>

#include "ScriptToken.h"

namespace twqz::osa {

struct ScriptStatement {
    std::string application; // the tell block's target; empty at the top level
    std::string op;
    std::vector<ScriptToken> args;
};

} // namespace twqz::osa
