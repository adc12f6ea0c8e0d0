// "FlexTWHideSystemUI": hides or restores the menu bar and dock.
#pragma once

#include "BytesProcInterface.h"

class FlexTWHideSystemUI : public BytesProcInterface {
public:
    using BytesProcInterface::operator();
    bool operator()(void* mediator, const unsigned char* data, unsigned long len) override;
};
