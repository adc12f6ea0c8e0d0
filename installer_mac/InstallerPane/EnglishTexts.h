// The installer's and the uninstaller's texts in English.
#pragma once

#include "TextsPort.h"

class EnglishTexts : public TextsPort {
public:
    std::string text(const std::string& key) override;
};
