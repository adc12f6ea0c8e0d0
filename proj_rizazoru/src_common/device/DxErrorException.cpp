#include "device/DxErrorException.h"

#include <typeinfo>

namespace tw::netagent {

POCO_IMPLEMENT_EXCEPTION(DxErrorException, Poco::Exception, "Monitor Exception")

} // namespace tw::netagent
