#pragma once
// The kinds of things the finders look for, and a set of them. The names
// ("url", "path-windows", ...) are the ones the command line, the records
// and the window use; they live with each kind's definition (find_kinds.h).

#include <cstddef>
#include <cstdint>

namespace quarrow {

enum class FindKind : std::uint8_t {
    Url, Email, Domain, Ipv4, Ipv6, Mac,
    PathWindows, PathUnix, Registry, Guid,
    Pem, Jwt, Base64, Hex,
    Card, Iban, Bitcoin, Ethereum,
};

inline constexpr std::size_t kFindKindCount = 18;

// A set of kinds in one word: what a string contains, or what to look for.
class KindSet {
public:
    constexpr KindSet() = default;
    static constexpr KindSet all() { return KindSet((std::uint32_t{1} << kFindKindCount) - 1); }

    constexpr bool has(FindKind kind) const { return (bits_ >> static_cast<unsigned>(kind)) & 1u; }
    constexpr void add(FindKind kind) { bits_ |= std::uint32_t{1} << static_cast<unsigned>(kind); }
    constexpr void add(KindSet other) { bits_ |= other.bits_; }
    constexpr bool empty() const { return bits_ == 0; }
    constexpr std::uint32_t bits() const { return bits_; }
    constexpr bool operator==(const KindSet&) const = default;

    static constexpr KindSet fromBits(std::uint32_t bits) { return KindSet(bits & all().bits_); }

private:
    constexpr explicit KindSet(std::uint32_t bits) : bits_(bits) {}
    std::uint32_t bits_ = 0;
};

}  // namespace quarrow
