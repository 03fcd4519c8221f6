// ELF section tables, 32 and 64 bit, either byte order, any machine.
#include "objects/object_bytes.h"
#include "objects/object_formats.h"

#include <vector>

namespace quarrow::detail {
namespace {

// Finds the loaded sections of an ELF file by reading its header, then every section-table entry,
// then the section-name string table. Any failed check answers nullopt, meaning "not ELF", and the
// caller then tries the next format. Both widths and byte orders go through one Fields reader,
// with field offsets chosen by `wide`.
constexpr std::uint16_t kTypeCore = 4;
constexpr std::uint32_t kSectionNull = 0;
constexpr std::uint32_t kSectionStrtab = 3;
constexpr std::uint32_t kSectionNobits = 8;
constexpr std::uint64_t kFlagAlloc = 2;
constexpr std::uint16_t kIndexExtended = 0xffff;

struct Section {
    std::uint32_t name;
    std::uint32_t type;
    std::uint64_t flags;
    std::uint64_t offset;
    std::uint64_t size;
    std::uint32_t link;
};

}  // namespace

std::optional<ObjectSections> elfSections(const ObjectBytes& file)
{
    unsigned char ident[16];
    if (!file.read(0, ident, sizeof ident) || ident[0] != 0x7f || ident[1] != 'E' || ident[2] != 'L' ||
        ident[3] != 'F')
        return std::nullopt;
    // Identification byte 4 is the class (1 for 32-bit, 2 for 64-bit), byte 5 the byte order (1
    // little, 2 big), and byte 6 the version, which must be 1.
    const bool wide = ident[4] == 2;
    if ((ident[4] != 1 && !wide) || (ident[5] != 1 && ident[5] != 2) || ident[6] != 1)
        return std::nullopt;
    const bool big = ident[5] == 2;
    unsigned char header[64];
    if (!file.read(0, header, wide ? 64 : 52))
        return std::nullopt;
    const Fields h(header, big);
    // A core dump is not an object file: it is scanned whole.
    if (h.u16(16) == kTypeCore)
        return std::nullopt;
    const std::uint64_t tableOffset = wide ? h.u64(0x28) : h.u32(0x20);
    const std::uint16_t entrySize = h.u16(wide ? 0x3a : 0x2e);
    std::uint64_t count = h.u16(wide ? 0x3c : 0x30);
    std::uint32_t namesIndex = h.u16(wide ? 0x3e : 0x32);
    const std::size_t expectedEntry = wide ? 64 : 40;

    ObjectSections result;
    if (tableOffset == 0)
        return result;  // no section table: nothing loaded to scan
    if (entrySize != expectedEntry)
        return std::nullopt;

    const auto readSection = [&](std::uint64_t index, Section& out) {
        unsigned char entry[64];
        if (!file.read(tableOffset + index * expectedEntry, entry, expectedEntry))
            return false;
        const Fields e(entry, big);
        out.name = e.u32(0);
        out.type = e.u32(4);
        out.flags = wide ? e.u64(8) : e.u32(8);
        out.offset = wide ? e.u64(0x18) : e.u32(0x10);
        out.size = wide ? e.u64(0x20) : e.u32(0x14);
        out.link = e.u32(wide ? 0x28 : 0x18);
        return true;
    };

    // Past 0xff00 sections the counts live in section 0.
    Section first{};
    if (!readSection(0, first))
        return std::nullopt;
    if (count == 0)
        count = first.size;
    if (namesIndex == kIndexExtended)
        namesIndex = first.link;
    // Each entry takes expectedEntry bytes of the file, so a count above file size divided by
    // entry size cannot be real; the bound also keeps the vector below from growing with such a
    // count.
    if (count == 0 || count > file.size() / expectedEntry)
        return std::nullopt;

    std::vector<Section> sections(count);
    for (std::uint64_t i = 0; i < count; ++i) {
        if (!readSection(i, sections[i]))
            return std::nullopt;
    }
    // A names table that is missing, out of range or not a string table gives an ELF result with
    // object false, so the file is scanned whole instead of being tried as PE.
    if (namesIndex == 0 || namesIndex >= count || sections[namesIndex].type != kSectionStrtab) {
        result.notes.push_back(ObjectNote::CorruptStringTableIndex);
        return result;
    }
    const Section& names = sections[namesIndex];

    bool pastEnd = false;
    // Entry 0 is the reserved null entry and is skipped. Any byte-holding section that runs past
    // the end raises the note, even one that is not loaded.
    for (std::uint64_t i = 1; i < count; ++i) {
        const Section& s = sections[i];
        const bool holdsBytes = s.type != kSectionNobits && s.type != kSectionNull;
        const bool past = s.offset > file.size() || s.size > file.size() - s.offset;
        if (holdsBytes && past)
            pastEnd = true;
        if (!holdsBytes || (s.flags & kFlagAlloc) == 0 || s.size == 0)
            continue;
        LoadedSection loaded;
        // The name is bounded by the end of the names section, so an offset outside it gives an
        // empty name instead of reading other data.
        loaded.name = file.name(names.offset + s.name, names.offset + names.size);
        loaded.offset = s.offset;
        loaded.size = s.size;
        loaded.pastEndOfFile = past;
        result.sections.push_back(std::move(loaded));
    }
    if (pastEnd)
        result.notes.push_back(ObjectNote::SectionPastEndOfFile);
    result.object = !result.sections.empty();
    return result;
}

}  // namespace quarrow::detail
