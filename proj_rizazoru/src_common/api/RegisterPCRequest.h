// The "RegisterPC" request: this PC's information in its registration form.
#pragma once

#include <string>

#include "api/RequestBase.h"

namespace tw {
namespace rizazoru {
namespace api {

class RegisterPCRequest : public RequestBase {
public:
    RegisterPCRequest();
    ~RegisterPCRequest() override;

    std::string createXMLString() override;
};

} // namespace api
} // namespace rizazoru
} // namespace tw
