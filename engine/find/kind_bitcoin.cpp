// bitcoin: main-network addresses as a word of their own. Legacy ones (1...,
// 3...) are base58check: 25 bytes, version 0 (p2pkh) or 5 (p2sh), the last
// four the start of the double SHA-256 of the rest. Segwit ones (bc1...) are
// bech32 for version 0 (p2wpkh, p2wsh) and bech32m for later ones (p2tr),
// BIP 173 and BIP 350, in one case only.
#include "find/char_classes.h"
#include "find/digests.h"
#include "find/find_context.h"
#include "find/find_kinds.h"

#include <algorithm>
#include <array>
#include <cstdint>

namespace quarrow {
namespace {

using detail::isAlnum;
using detail::lowered;

constexpr std::string_view kBase58 = "123456789ABCDEFGHJKLMNPQRSTUVWXYZabcdefghijkmnopqrstuvwxyz";
constexpr std::string_view kBech32 = "qpzry9x8gf2tvdw0s3jn54khce6mua7l";

// Decodes base58 into exactly 25 bytes; false if it is longer or not base58.
bool base58To25(std::string_view text, std::array<std::uint8_t, 25>& bytes)
{
    bytes.fill(0);
    for (char c : text) {
        const std::size_t digit = kBase58.find(c);
        if (digit == std::string_view::npos)
            return false;
        unsigned carry = static_cast<unsigned>(digit);
        for (std::size_t i = bytes.size(); i-- > 0;) {
            carry += 58u * bytes[i];
            bytes[i] = static_cast<std::uint8_t>(carry & 0xffu);
            carry >>= 8;
        }
        if (carry != 0)
            return false;
    }
    // Each leading '1' stands for one leading zero byte, and only those.
    const std::size_t ones = text.find_first_not_of('1');
    const std::size_t zeros = static_cast<std::size_t>(
        std::find_if(bytes.begin(), bytes.end(), [](std::uint8_t b) { return b != 0; }) - bytes.begin());
    return ones == zeros;
}

std::string_view legacyKind(std::string_view token)
{
    if (token.size() < 26 || token.size() > 34 || (token[0] != '1' && token[0] != '3'))
        return {};
    std::array<std::uint8_t, 25> bytes;
    if (!base58To25(token, bytes) || (bytes[0] != 0x00 && bytes[0] != 0x05))
        return {};
    const Digest256 once = sha256(std::string_view(reinterpret_cast<const char*>(bytes.data()), 21));
    const Digest256 twice = sha256(std::string_view(reinterpret_cast<const char*>(once.data()), once.size()));
    if (!std::equal(twice.begin(), twice.begin() + 4, bytes.begin() + 21))
        return {};
    return bytes[0] == 0x00 ? "p2pkh" : "p2sh";
}

std::uint32_t polymod(const std::uint8_t* values, std::size_t count, std::uint32_t check)
{
    constexpr std::uint32_t kGenerator[] = {0x3b6a57b2, 0x26508e6d, 0x1ea119fa, 0x3d4233dd, 0x2a1462b3};
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint32_t top = check >> 25;
        check = ((check & 0x1ffffff) << 5) ^ values[i];
        for (int bit = 0; bit < 5; ++bit) {
            if ((top >> bit) & 1u)
                check ^= kGenerator[bit];
        }
    }
    return check;
}

std::string_view segwitKind(std::string_view token)
{
    if (token.size() < 14 || token.size() > 90 || !detail::singleCase(token))
        return {};
    if (lowered(token[0]) != 'b' || lowered(token[1]) != 'c' || token[2] != '1')
        return {};
    std::array<std::uint8_t, 96> values;
    // The human-readable part "bc", expanded, then the data.
    std::size_t count = 0;
    values[count++] = 'b' >> 5;
    values[count++] = 'c' >> 5;
    values[count++] = 0;
    values[count++] = 'b' & 31;
    values[count++] = 'c' & 31;
    const std::size_t dataStart = count;
    for (char c : token.substr(3)) {
        const std::size_t v = kBech32.find(lowered(c));
        if (v == std::string_view::npos)
            return {};
        values[count++] = static_cast<std::uint8_t>(v);
    }
    const std::uint32_t check = polymod(values.data(), count, 1);
    const std::uint8_t version = values[dataStart];
    if (version > 16 || (version == 0 && check != 1) || (version != 0 && check != 0x2bc830a3))
        return {};
    // The program: the 5-bit groups after the version, less the six of the
    // checksum, as bytes, with no more than four bits of zero padding.
    std::size_t bytes = 0;
    unsigned bits = 0, accumulated = 0;
    for (std::size_t i = dataStart + 1; i + 6 < count; ++i) {
        accumulated = (accumulated << 5) | values[i];
        bits += 5;
        if (bits >= 8) {
            bits -= 8;
            ++bytes;
        }
    }
    if (bits > 4 || (accumulated & ((1u << bits) - 1)) != 0 || bytes < 2 || bytes > 40)
        return {};
    if (version == 0)
        return bytes == 20 ? "p2wpkh" : bytes == 32 ? "p2wsh" : std::string_view{};
    return version == 1 && bytes == 32 ? "p2tr" : "segwit";
}

void findBitcoin(std::string_view text, FindContext& context, std::vector<TextMatch>& out)
{
    context.work += text.size();
    for (std::size_t i = 0; i < text.size();) {
        if (!isAlnum(text[i])) {
            ++i;
            continue;
        }
        std::size_t end = i;
        while (end < text.size() && isAlnum(text[end]))
            ++end;
        const std::string_view token = text.substr(i, end - i);
        const bool ownWord = (i == 0 || text[i - 1] != '_') && (end == text.size() || text[end] != '_');
        std::string_view kind;
        if (ownWord && token.size() >= 14 && token.size() <= 90) {
            context.work += token.size() * (token.size() <= 34 ? 25 : 1);
            kind = legacyKind(token);
            if (kind.empty())
                kind = segwitKind(token);
        }
        if (!kind.empty())
            out.push_back({FindKind::Bitcoin, i, end, std::string(token), std::string(kind)});
        i = end;
    }
}

bool base58(char c) { return kBase58.find(c) != std::string_view::npos; }

constexpr Trigger kTriggers[] = {
    {"[1-9A-HJ-NP-Za-km-z]{26}", false, {base58, 26}},
    {"bc1[qpzry9x8gf2tvdw0s3jn54khce6mua7l]{11}", true},
};

}  // namespace

extern const KindDefinition kBitcoinKind;
const KindDefinition kBitcoinKind{FindKind::Bitcoin, "bitcoin",
                                  "Bitcoin addresses: base58check (1..., 3...) and bech32/bech32m (bc1...) checksums",
                                  kTriggers, findBitcoin};

}  // namespace quarrow
