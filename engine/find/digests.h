#pragma once
// The two hashes the checksums of wallet addresses need, through nettle:
// SHA-256 (base58check) and Keccak-256 as Ethereum uses it (the original
// Keccak padding, not SHA3-256's).

#include <array>
#include <cstdint>
#include <string_view>

namespace quarrow {

using Digest256 = std::array<std::uint8_t, 32>;

Digest256 sha256(std::string_view bytes);
Digest256 keccak256(std::string_view bytes);

}  // namespace quarrow
