// "FlexTWGetCALDataHashValuebyRecordIndex": the 32-byte hash of one numbered CAL-data record.
#pragma once

#include "BytesProcInterface.h"

class FlexTWGetCALDataHashValuebyRecordIndex : public BytesProcInterface {
public:
    using BytesProcInterface::operator();
    bool operator()(void* mediator, const unsigned char* data, unsigned long len) override;
};
