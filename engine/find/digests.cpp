/*
 * Computes SHA-256 through nettle's streaming calls, and Keccak-256 by doing its own absorbing and
 * padding around nettle's sha3_permute; each returns the 32-byte digest of the whole input in one
 * call.
 */
#include "find/digests.h"

#include <nettle/sha2.h>
#include <nettle/sha3.h>

#include <cstring>

namespace quarrow {

Digest256 sha256(std::string_view bytes)
{
    sha256_ctx context;
    sha256_init(&context);
    sha256_update(&context, bytes.size(), reinterpret_cast<const std::uint8_t*>(bytes.data()));
    Digest256 digest;
    sha256_digest(&context, digest.size(), digest.data());
    return digest;
}

Digest256 keccak256(std::string_view bytes)
{
    // nettle has the permutation but pads for SHA-3 only; Keccak-256 absorbs
    // in 136-byte blocks and pads with 0x01 ... 0x80.
    constexpr std::size_t kRate = 136;
    sha3_state state;
    std::memset(&state, 0, sizeof state);
    // Reads the block as 17 little-endian 64-bit lanes (byte 0 lowest), XORs them into the state's
    // first lanes, then permutes.
    const auto absorb = [&state](const std::uint8_t* block) {
        for (std::size_t lane = 0; lane < kRate / 8; ++lane) {
            std::uint64_t value = 0;
            for (int b = 7; b >= 0; --b)
                value = (value << 8) | block[lane * 8 + static_cast<std::size_t>(b)];
            state.a[lane] ^= value;
        }
        sha3_permute(&state);
    };
    const auto* data = reinterpret_cast<const std::uint8_t*>(bytes.data());
    std::size_t left = bytes.size();
    for (; left >= kRate; left -= kRate, data += kRate)
        absorb(data);
    std::uint8_t last[kRate] = {};
    std::memcpy(last, data, left);
    // There is always one padded block. With 135 bytes left, both pad bits fall in the last byte,
    // which becomes 0x81; empty input gives 0x01 at byte 0.
    last[left] ^= 0x01;
    last[kRate - 1] ^= 0x80;
    absorb(last);
    Digest256 digest;
    for (std::size_t i = 0; i < digest.size(); ++i)
        digest[i] = static_cast<std::uint8_t>(state.a[i / 8] >> (8 * (i % 8)));
    return digest;
}

}  // namespace quarrow
