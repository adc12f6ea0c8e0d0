/*
 * Takes the PCCode out of Value; an empty code passes here and is turned down later by
 * RegisterPCCommand.
 */
#include "api/RegisterPCResponse.h"

namespace tw {
namespace rizazoru {
namespace api {

RegisterPCResponse::RegisterPCResponse() = default;

RegisterPCResponse::~RegisterPCResponse() = default;

bool RegisterPCResponse::parseValueTag(tw::XMLElement value)
{
    return value.getStringValue("PCCode", PCCode).isValid();
}

} // namespace api
} // namespace rizazoru
} // namespace tw
