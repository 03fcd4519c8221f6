#pragma once
// Little-endian numbers in file formats, read byte by byte so that any host
// reads them alike.

#include <cstdint>

namespace quarrow {

inline unsigned le16(const std::uint8_t* p)
{
    return static_cast<unsigned>(p[0]) | (static_cast<unsigned>(p[1]) << 8);
}

inline std::uint32_t le32(const std::uint8_t* p)
{
    return le16(p) | (static_cast<std::uint32_t>(le16(p + 2)) << 16);
}

}  // namespace quarrow
