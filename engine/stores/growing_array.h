#pragma once
// An array of plain values that grows in place inside address space set
// aside once: growing never copies what is there and never needs twice the
// memory, and memory is only taken as the array fills. The stores of the
// window keep millions of rows in these.

#include "stores/address_space.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <type_traits>
#include <utility>

namespace quarrow {

// How far a growth goes: Ample leaves room for many more appends, Exact
// takes only the pages the next ones need (for the last bytes of a budget).
enum class Growth { Ample, Exact };

template <typename T>
class GrowingArray {
    static_assert(std::is_trivially_copyable_v<T>);

public:
    // `maxBytes`: the address space to set aside, and so the most the array
    // can ever hold.
    explicit GrowingArray(std::uint64_t maxBytes = std::uint64_t{1} << 40) : maxBytes_(maxBytes) {}
    ~GrowingArray() { clear(); }
    GrowingArray(GrowingArray&& other) noexcept { takeFrom(other); }
    GrowingArray& operator=(GrowingArray&& other) noexcept
    {
        if (this != &other) {
            clear();
            takeFrom(other);
        }
        return *this;
    }

    std::size_t size() const { return size_; }
    const T* data() const { return data_; }
    const T& operator[](std::size_t i) const { return data_[i]; }
    T& operator[](std::size_t i) { return data_[i]; }
    const T& back() const { return data_[size_ - 1]; }
    T& back() { return data_[size_ - 1]; }

    bool hasRoom(std::size_t n) const { return n <= capacity_ - size_; }

    // Bytes that growing for `n` more values would add to bytesHeld().
    std::uint64_t growthFor(std::size_t n, Growth growth) const
    {
        return hasRoom(n) ? 0 : targetBytes(n, growth) - committedBytes_;
    }

    // Makes room for `n` more values; false when the address space or the
    // system refuses, and the array is unchanged then.
    bool grow(std::size_t n, Growth growth)
    {
        if (hasRoom(n))
            return true;
        std::uint64_t target = targetBytes(n, growth);
        if (data_ == nullptr && !reserveFor(targetBytes(n, Growth::Exact)))
            return false;
        // Near the end of the reservation an ample growth takes what is left.
        if (target > reservedBytes_)
            target = std::max(targetBytes(n, Growth::Exact), reservedBytes_);
        if (target > reservedBytes_)
            return false;
        auto* from = reinterpret_cast<char*>(data_) + committedBytes_;
        if (!address_space::commit(from, static_cast<std::size_t>(target - committedBytes_)))
            return false;
        committedBytes_ = target;
        capacity_ = static_cast<std::size_t>(target / sizeof(T));
        return true;
    }

    // Appending: the caller has made room first.
    void push(const T& value) { data_[size_++] = value; }
    void append(const T* values, std::size_t n)
    {
        if (n != 0)
            std::memcpy(data_ + size_, values, n * sizeof(T));
        size_ += n;
    }

    void truncate(std::size_t n) { size_ = std::min(size_, n); }

    // Memory taken for the array, in bytes.
    std::uint64_t bytesHeld() const { return committedBytes_; }

    // Empties the array and gives its memory back.
    void clear()
    {
        if (data_ != nullptr)
            address_space::release(data_, static_cast<std::size_t>(reservedBytes_));
        data_ = nullptr;
        size_ = capacity_ = 0;
        committedBytes_ = reservedBytes_ = 0;
    }

private:
    void takeFrom(GrowingArray& other)
    {
        maxBytes_ = other.maxBytes_;
        data_ = std::exchange(other.data_, nullptr);
        size_ = std::exchange(other.size_, 0);
        capacity_ = std::exchange(other.capacity_, 0);
        committedBytes_ = std::exchange(other.committedBytes_, 0);
        reservedBytes_ = std::exchange(other.reservedBytes_, 0);
    }

    static std::uint64_t roundToPages(std::uint64_t bytes)
    {
        const std::uint64_t page = address_space::pageSize();
        return (bytes + page - 1) / page * page;
    }

    std::uint64_t targetBytes(std::size_t n, Growth growth) const
    {
        const std::uint64_t needed = (static_cast<std::uint64_t>(size_) + n) * sizeof(T);
        if (growth == Growth::Exact)
            return roundToPages(needed);
        // Grow by what is held, between 64 KiB and 256 MiB at a time: few
        // commits, and never far past what is used.
        const std::uint64_t step = std::clamp<std::uint64_t>(committedBytes_, 64 << 10, 256 << 20);
        return roundToPages(std::max(needed, committedBytes_ + step));
    }

    // Sets the address space aside on first growth: all of maxBytes_, or,
    // where a limit on address space refuses that (ulimit -v), a quarter of
    // what is left, so the other arrays and the program still find room.
    bool reserveFor(std::uint64_t target)
    {
        const std::uint64_t wanted = roundToPages(maxBytes_);
        if (wanted < target)
            return false;
        if (tryReserve(wanted))
            return true;
        std::uint64_t obtainable = roundToPages(wanted / 2);
        while (obtainable >= target && obtainable > address_space::pageSize()) {
            if (void* probe = address_space::reserve(static_cast<std::size_t>(obtainable))) {
                address_space::release(probe, static_cast<std::size_t>(obtainable));
                return tryReserve(std::max(target, roundToPages(obtainable / 4)));
            }
            obtainable = roundToPages(obtainable / 2);
        }
        return false;
    }

    bool tryReserve(std::uint64_t bytes)
    {
        void* at = address_space::reserve(static_cast<std::size_t>(bytes));
        if (at == nullptr)
            return false;
        data_ = static_cast<T*>(at);
        reservedBytes_ = bytes;
        return true;
    }

    std::uint64_t maxBytes_;
    T* data_ = nullptr;
    std::size_t size_ = 0;
    std::size_t capacity_ = 0;
    std::uint64_t committedBytes_ = 0;
    std::uint64_t reservedBytes_ = 0;
};

}  // namespace quarrow
