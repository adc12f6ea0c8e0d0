// A failing monitor-control library result raised as an exception; its code is the library's result.
#pragma once

#include <Poco/Exception.h>

namespace tw::netagent {

POCO_DECLARE_EXCEPTION(, DxErrorException, Poco::Exception)

} // namespace tw::netagent
