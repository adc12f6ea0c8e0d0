// AES-256-ECB with PKCS#7 padding and its lower-case hexadecimal form, as the CAL-data record files hold it.
#pragma once

#include <string>

#include "utils/NetAgentNamespace.h"

namespace tw::rizazoru {

class RecordCipher {
public:
    // key: the 32 character codes of the installation's key text.
    explicit RecordCipher(std::string key);

    // The enciphered text as lower-case hexadecimal without line breaks; throws Poco::Exception on failure.
    std::string encipherToHex(const std::string& plain) const;
    // The inverse; throws Poco::Exception for text that is not hexadecimal or does not decipher.
    std::string decipherFromHex(const std::string& hex) const;

private:
    std::string key_;
};

} // namespace tw::rizazoru
