#include "vora/ByteArray.h"

#include <cstring>
#include <vector>

namespace vora {

class ByteArray::ByteArrayImpl {
public:
    std::vector<unsigned char> bytes;
    unsigned long position = 0;
};

ByteArray::ByteArray() : impl_(new ByteArrayImpl) {}

ByteArray::ByteArray(const unsigned char* bytes, unsigned long length) : impl_(new ByteArrayImpl)
{
    if (bytes && length)
        impl_->bytes.assign(bytes, bytes + length);
}

ByteArray::ByteArray(const ByteArray& other) : impl_(new ByteArrayImpl) { impl_->bytes = other.impl_->bytes; }

ByteArray::ByteArray(ByteArray&& other) noexcept : impl_(other.impl_)
{
    // The moved-from array keeps a valid, empty implementation.
    other.impl_ = new ByteArrayImpl;
    impl_->position = 0;
}

ByteArray::~ByteArray() { delete impl_; }

ByteArray& ByteArray::operator=(const ByteArray& other)
{
    if (this != &other) {
        impl_->bytes = other.impl_->bytes;
        impl_->position = 0;
    }
    return *this;
}

ByteArray& ByteArray::operator=(ByteArray&& other) noexcept
{
    if (this != &other) {
        impl_->bytes.swap(other.impl_->bytes);
        other.impl_->bytes.clear();
        other.impl_->position = 0;
        impl_->position = 0;
    }
    return *this;
}

const unsigned char* ByteArray::data() const { return impl_->bytes.empty() ? nullptr : impl_->bytes.data(); }
unsigned long ByteArray::size() const { return impl_->bytes.size(); }
unsigned long ByteArray::bytesAvailable() const { return impl_->bytes.size() - impl_->position; }
unsigned long ByteArray::getPosition() const { return impl_->position; }

bool ByteArray::setPosition(unsigned long position)
{
    if (position > impl_->bytes.size())
        return false;
    impl_->position = position;
    return true;
}

void ByteArray::clear()
{
    impl_->bytes.clear();
    impl_->position = 0;
}

bool ByteArray::readBytes(unsigned char* destination, unsigned long length)
{
    if (length > bytesAvailable())
        return false;
    if (length) {
        std::memcpy(destination, impl_->bytes.data() + impl_->position, length);
        impl_->position += length;
    }
    return true;
}

void ByteArray::writeBytes(const unsigned char* source, unsigned long length)
{
    if (source && length)
        impl_->bytes.insert(impl_->bytes.end(), source, source + length);
}

} // namespace vora
