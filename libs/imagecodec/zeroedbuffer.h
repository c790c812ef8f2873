#pragma once
// A zero-filled block for a whole decoded image.
//
// Large blocks come from calloc, which gets fresh pages from the system that
// are zero without being touched: a header that claims a huge image costs
// nothing until pixels are really written, and a decode that fails early
// never pays for the zero fill.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

class ZeroedBuffer {
public:
    ZeroedBuffer() = default;
    ZeroedBuffer(ZeroedBuffer&& other) noexcept : data_(std::move(other.data_)), size_(other.size_)
    {
        other.size_ = 0;
    }
    ZeroedBuffer& operator=(ZeroedBuffer&& other) noexcept
    {
        data_ = std::move(other.data_);
        size_ = other.size_;
        other.size_ = 0;
        return *this;
    }

    // Replaces the block by `size` zero bytes; false (and empty) when that
    // cannot be allocated. Callers check the size against the memory budget first.
    bool Allocate(uint64_t size)
    {
        Free();
        if (size == 0 || size > SIZE_MAX)
            return size == 0;
        data_.reset(static_cast<uint8_t*>(std::calloc(static_cast<size_t>(size), 1)));
        if (!data_)
            return false;
        size_ = static_cast<size_t>(size);
        return true;
    }
    void Free()
    {
        data_.reset();
        size_ = 0;
    }

    bool IsEmpty() const { return size_ == 0; }
    size_t GetSize() const { return size_; }
    uint8_t* GetData() { return data_.get(); }
    const uint8_t* GetData() const { return data_.get(); }

private:
    struct FreeDeleter {
        void operator()(uint8_t* p) const { std::free(p); }
    };
    std::unique_ptr<uint8_t, FreeDeleter> data_;
    size_t size_ = 0;
};
