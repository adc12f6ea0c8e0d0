// The agent's namespace tw::rizazoru, which its callers also know as tw::netagent.
#pragma once

namespace tw {
namespace rizazoru {
}
// One namespace under two names, so neither spelling needs a copy of anything.
namespace netagent = rizazoru;
} // namespace tw
