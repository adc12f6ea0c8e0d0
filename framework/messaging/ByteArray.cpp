/*
 * Holds a byte sequence with a read cursor, either in its own vector or as a read-only view into a
 * block shared with others. Reads work alike on both forms, while the first non-empty write copies
 * the viewed bytes, so a shared block is not changed from here. Writes append at the end and leave
 * the cursor alone; reads advance it. Copies and moves start reading at zero again.
 */
#include "vora/ByteArray.h"

#include <cstring>
#include <utility>
#include <vector>

namespace vora {

class ByteArray::ByteArrayImpl {
public:
    // Either the own bytes, or, while shared is set, a read-only view of a received block.
    std::vector<unsigned char> bytes;
    std::shared_ptr<unsigned char[]> shared;
    const unsigned char* view = nullptr;
    unsigned long viewLength = 0;
    unsigned long position = 0;

    const unsigned char* begin() const { return shared ? view : bytes.data(); }
    unsigned long length() const { return shared ? viewLength : bytes.size(); }
    // Before a write: the viewed bytes become our own.
    void own()
    {
        if (!shared)
            return;
        bytes.assign(view, view + viewLength);
        shared.reset();
        view = nullptr;
        viewLength = 0;
    }
    // Drops the old contents before copying, so other must be a different object; operator= checks
    // that. The result owns its bytes even when other is a view.
    void assignFrom(const ByteArrayImpl& other)
    {
        shared.reset();
        view = nullptr;
        viewLength = 0;
        bytes.assign(other.begin(), other.begin() + other.length());
    }
};

ByteArray::ByteArray() : impl_(new ByteArrayImpl) {}

ByteArray::ByteArray(const unsigned char* bytes, unsigned long length) : impl_(new ByteArrayImpl)
{
    if (bytes && length)
        impl_->bytes.assign(bytes, bytes + length);
}

// The caller guarantees that offset + length lies within the block. The view is computed before
// the pointer is moved, as block is null afterwards.
ByteArray::ByteArray(std::shared_ptr<unsigned char[]> block, unsigned long offset, unsigned long length)
    : impl_(new ByteArrayImpl)
{
    if (block && length) {
        impl_->view = block.get() + offset;
        impl_->viewLength = length;
        impl_->shared = std::move(block);
    }
}

ByteArray::ByteArray(const ByteArray& other) : impl_(new ByteArrayImpl) { impl_->assignFrom(*other.impl_); }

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
        impl_->assignFrom(*other.impl_);
        impl_->position = 0;
    }
    return *this;
}

ByteArray& ByteArray::operator=(ByteArray&& other) noexcept
{
    if (this != &other) {
        std::swap(impl_, other.impl_);
        // After the swap other holds this array's former contents; clearing them gives up a shared
        // block now rather than when other is destroyed.
        other.clear();
        impl_->position = 0;
    }
    return *this;
}

const unsigned char* ByteArray::data() const { return impl_->length() == 0 ? nullptr : impl_->begin(); }
unsigned long ByteArray::size() const { return impl_->length(); }
// Cannot wrap below zero, because setPosition and readBytes keep the position within the length.
unsigned long ByteArray::bytesAvailable() const { return impl_->length() - impl_->position; }
unsigned long ByteArray::getPosition() const { return impl_->position; }

bool ByteArray::setPosition(unsigned long position)
{
    if (position > impl_->length())
        return false;
    impl_->position = position;
    return true;
}

void ByteArray::clear()
{
    impl_->shared.reset();
    impl_->view = nullptr;
    impl_->viewLength = 0;
    impl_->bytes.clear();
    impl_->position = 0;
}

// All or nothing: a request for more than is left copies nothing and leaves the position where it
// was.
bool ByteArray::readBytes(unsigned char* destination, unsigned long length)
{
    if (length > bytesAvailable())
        return false;
    if (length) {
        std::memcpy(destination, impl_->begin() + impl_->position, length);
        impl_->position += length;
    }
    return true;
}

void ByteArray::writeBytes(const unsigned char* source, unsigned long length)
{
    if (source && length) {
        impl_->own();
        impl_->bytes.insert(impl_->bytes.end(), source, source + length);
    }
}

} // namespace vora
