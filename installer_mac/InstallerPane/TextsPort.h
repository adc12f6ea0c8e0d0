// Localised texts by key.
#pragma once

#include <string>

class TextsPort {
public:
    virtual ~TextsPort() = default;
    // The text of the key; the key itself when there is none.
    virtual std::string text(const std::string& key) = 0;
};
