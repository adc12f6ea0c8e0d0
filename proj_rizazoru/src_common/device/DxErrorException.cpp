/*
 * Generates the exception's members with Poco's macro, named "Monitor Exception".
 */
#include "device/DxErrorException.h"

#include <typeinfo>

namespace tw::rizazoru {

POCO_IMPLEMENT_EXCEPTION(DxErrorException, Poco::Exception, "Monitor Exception")

} // namespace tw::rizazoru
