/*
 * Owns one 64-byte-aligned block of `capacity` floats from VectorKit's aligned allocator. Moves
 * hand the pointer over, so exactly one owner releases it.
 */
#include "engine/blocks/WorkBuffer.h"

#include "engine/vector/VectorKit.h"

#include <utility>

WorkBuffer::WorkBuffer()
    : data (VectorKit::allocateAligned (capacity))
{
}

WorkBuffer::WorkBuffer (float initialValue)
    : WorkBuffer()
{
    VectorKit::fill (data, initialValue, (int) capacity);
}

WorkBuffer::~WorkBuffer()
{
    VectorKit::releaseAligned (data);
}

// The source keeps a null pointer and size 0, so its destructor releases nothing.
WorkBuffer::WorkBuffer (WorkBuffer&& other) noexcept
    : data (std::exchange (other.data, nullptr)),
      size (std::exchange (other.size, 0))
{
}

WorkBuffer& WorkBuffer::operator= (WorkBuffer&& other) noexcept
{
    if (this != &other)
    {
        VectorKit::releaseAligned (data);
        data = std::exchange (other.data, nullptr);
        size = std::exchange (other.size, 0);
    }
    return *this;
}
