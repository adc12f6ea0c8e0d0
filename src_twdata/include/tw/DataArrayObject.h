// Base of the records that are lists of entries; the derived record reads and writes its entries.
#pragma once

#include <vector>

#include "tw/DataObject.h"
#include "tw/property.h"

namespace tw {

template <typename T>
class DataArrayObject : public DataObject {
public:
    DataArrayObject(unsigned int version, unsigned int minorVersion) : DataObject(version, minorVersion) {}

    property<std::vector<T>> items;
};

} // namespace tw
