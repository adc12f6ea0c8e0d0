// A failing monitor-control library result raised as an exception; its code is the library's result.
#pragma once

#include <Poco/Exception.h>

#include "utils/NetAgentNamespace.h"

namespace tw::rizazoru {

POCO_DECLARE_EXCEPTION(, DxErrorException, Poco::Exception)

} // namespace tw::rizazoru
