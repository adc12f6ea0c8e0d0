// "FlexTWGetCALDatabyRecordIndex": the data bytes of one numbered CAL-data record.
#pragma once

#include "BytesProcInterface.h"

class FlexTWGetCALDatabyRecordIndex : public BytesProcInterface {
public:
    using BytesProcInterface::operator();
    bool operator()(void* mediator, const unsigned char* data, unsigned long len) override;
};
