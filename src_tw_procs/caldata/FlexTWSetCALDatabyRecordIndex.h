// "FlexTWSetCALDatabyRecordIndex": writes one numbered CAL-data record with its hash.
#pragma once

#include "BytesProcInterface.h"

class FlexTWSetCALDatabyRecordIndex : public BytesProcInterface {
public:
    using BytesProcInterface::operator();
    bool operator()(void* mediator, const unsigned char* data, unsigned long len) override;
};
