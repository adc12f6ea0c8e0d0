#include "config/Application.h"

namespace tw {
namespace rizazoru {

std::string Application::Version() { return "1.0.13.0"; }

} // namespace rizazoru
} // namespace tw
