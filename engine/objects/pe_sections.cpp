// PE images (an MS-DOS stub, then "PE\0\0" and a COFF header) for i386 and
// x86-64.
#include "objects/object_bytes.h"
#include "objects/object_formats.h"

namespace quarrow::detail {
namespace {

// Finds the loaded sections of a PE image. The MS-DOS stub gives the offset of the PE signature.
// The COFF header after it gives the machine, section count, symbol table and optional-header
// size, and the section table follows the optional header. Anything that is not such an image, or
// whose table does not fit the file, answers nullopt; an oversized data-directory count only adds
// a note.
constexpr std::uint16_t kMachineI386 = 0x14c;
constexpr std::uint16_t kMachineAmd64 = 0x8664;
constexpr std::uint16_t kOptionalHeaderPe32 = 224;  // with its 16 data directories
constexpr std::uint16_t kMagicPe32 = 0x10b;
constexpr std::uint16_t kMagicPe32Plus = 0x20b;
constexpr std::uint32_t kCode = 0x20;
constexpr std::uint32_t kInitializedData = 0x40;
constexpr std::size_t kSectionEntry = 40;
constexpr std::uint32_t kMaxDataDirectories = 16;

bool debuggingName(const std::string& name)
{
    return name.starts_with(".debug") || name.starts_with(".zdebug") || name.starts_with(".stab");
}

}  // namespace

std::optional<ObjectSections> peSections(const ObjectBytes& file)
{
    unsigned char stub[64];
    if (!file.read(0, stub, sizeof stub) || stub[0] != 'M' || stub[1] != 'Z')
        return std::nullopt;
    // The 32-bit little-endian value at 0x3c of the stub is the offset of the PE signature.
    const std::uint64_t peOffset = Fields(stub, false).u32(0x3c);
    unsigned char header[24];
    if (!file.read(peOffset, header, sizeof header) || header[0] != 'P' || header[1] != 'E' || header[2] != 0 ||
        header[3] != 0)
        return std::nullopt;
    const Fields h(header, false);
    const std::uint16_t machine = h.u16(4);
    const std::uint64_t count = h.u16(6);
    const std::uint64_t symbols = h.u32(12);
    const std::uint64_t symbolCount = h.u32(16);
    const std::uint16_t optionalSize = h.u16(20);
    if (machine != kMachineI386 && machine != kMachineAmd64)
        return std::nullopt;
    // An i386 image must have the 224-byte PE32 optional header; x86-64 accepts any
    // optional-header size here.
    if (machine == kMachineI386 && optionalSize != kOptionalHeaderPe32)
        return std::nullopt;

    ObjectSections result;
    unsigned char magic[2];
    if (optionalSize >= 2 && file.read(peOffset + 24, magic, 2)) {
        const std::uint16_t kind = Fields(magic, false).u16(0);
        // The data-directory count sits at 92 in a PE32 optional header and at 108 in PE32+. An
        // unknown magic, or a count lying beyond the optional header's size, is not checked.
        const std::uint64_t countAt = kind == kMagicPe32Plus ? 108 : kind == kMagicPe32 ? 92 : 0;
        unsigned char directories[4];
        if (countAt != 0 && countAt + 4 <= optionalSize && file.read(peOffset + 24 + countAt, directories, 4) &&
            Fields(directories, false).u32(0) > kMaxDataDirectories)
            result.notes.push_back(ObjectNote::InvalidNumberOfRvaAndSizes);
    }

    const std::uint64_t table = peOffset + 24 + optionalSize;
    // The count is at most 65535, so count * 40 cannot overflow; the whole table must lie inside
    // the file.
    if (count == 0 || table > file.size() || count * kSectionEntry > file.size() - table)
        return std::nullopt;
    for (std::uint64_t i = 0; i < count; ++i) {
        unsigned char entry[kSectionEntry];
        if (!file.read(table + i * kSectionEntry, entry, sizeof entry))
            return std::nullopt;
        const Fields e(entry, false);
        std::string name(reinterpret_cast<const char*>(entry), 8);
        // A name that fills all 8 bytes has no NUL and keeps all 8.
        name.resize(name.find('\0') == std::string::npos ? 8 : name.find('\0'));
        // "/N": the name is at offset N of the string table after the symbols.
        if (name.size() > 1 && name[0] == '/') {
            std::uint64_t at = 0;
            for (std::size_t k = 1; k < name.size(); ++k) {
                if (name[k] < '0' || name[k] > '9')
                    return std::nullopt;
                at = at * 10 + static_cast<std::uint64_t>(name[k] - '0');
            }
            if (symbols == 0)
                return std::nullopt;
            // The string table follows symbolCount 18-byte symbol records. Its first 4 bytes hold
            // its length, and N must fall below that length. For example, "/4" gives at = 4, the
            // first name after the length field.
            const std::uint64_t strings = symbols + symbolCount * 18;
            unsigned char length[4];
            if (!file.read(strings, length, 4) || at >= Fields(length, false).u32(0))
                return std::nullopt;
            name = file.name(strings + at, strings + Fields(length, false).u32(0));
        }
        const std::uint64_t virtualSize = e.u32(8);
        const std::uint64_t rawSize = e.u32(16);
        const std::uint64_t rawOffset = e.u32(20);
        const std::uint32_t flags = e.u32(36);
        const bool loaded = (flags & kCode) != 0 || ((flags & kInitializedData) != 0 && !debuggingName(name));
        if (!loaded || rawSize == 0 || rawOffset == 0)
            continue;
        LoadedSection section;
        section.name = name;
        section.offset = rawOffset;
        // Takes min(VirtualSize, SizeOfRawData), or the raw size when VirtualSize is 0. Virtual
        // 0x1200 with raw 0x1400 counts 0x1200; virtual 0 with raw 0x400 counts 0x400.
        section.size = virtualSize != 0 && virtualSize < rawSize ? virtualSize : rawSize;
        section.pastEndOfFile = rawOffset > file.size() || section.size > file.size() - rawOffset;
        result.sections.push_back(std::move(section));
    }
    result.object = !result.sections.empty();
    return result;
}

}  // namespace quarrow::detail
