#pragma once
// Small ELF and PE files made byte by byte, for the tests of what
// quarrow-strings -d scans: sections of every kind the rules tell apart,
// both ELF classes and byte orders, PE32 and PE32+, long section names.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace quarrow::testing {

class ByteBuilder {
public:
    explicit ByteBuilder(bool bigEndian = false) : big_(bigEndian) {}
    std::string bytes;

    void put(std::uint64_t value, int width)
    {
        for (int i = 0; i < width; ++i) {
            const int shift = big_ ? 8 * (width - 1 - i) : 8 * i;
            bytes += static_cast<char>((value >> shift) & 0xff);
        }
    }
    void putAt(std::size_t at, std::uint64_t value, int width)
    {
        for (int i = 0; i < width; ++i) {
            const int shift = big_ ? 8 * (width - 1 - i) : 8 * i;
            bytes[at + static_cast<std::size_t>(i)] = static_cast<char>((value >> shift) & 0xff);
        }
    }
    void align(std::size_t to)
    {
        while (bytes.size() % to != 0)
            bytes += '\0';
    }

private:
    bool big_;
};

struct ElfSection {
    ElfSection(std::string n, std::uint32_t t, std::uint64_t f, std::string d)
        : name(std::move(n)), type(t), flags(f), data(std::move(d))
    {
    }
    std::string name;
    std::uint32_t type = 1;  // SHT_PROGBITS
    std::uint64_t flags = 2; // SHF_ALLOC
    std::string data;
    std::optional<std::uint64_t> offset = std::nullopt;  // instead of where the data lands
    std::optional<std::uint64_t> size = std::nullopt;    // instead of the data's size
};

// An ELF file: header, each section's data, the section names, the table.
inline std::string elfFile(const std::vector<ElfSection>& sections, bool wide, bool bigEndian,
                           std::uint16_t type = 1)
{
    ByteBuilder b(bigEndian);
    const int word = wide ? 8 : 4;
    const std::size_t headerSize = wide ? 64 : 52;
    b.bytes.assign(headerSize, '\0');
    std::vector<std::uint64_t> offsets;
    std::string names(1, '\0');
    std::vector<std::uint32_t> nameAt;
    for (const ElfSection& s : sections) {
        offsets.push_back(b.bytes.size());
        b.bytes += s.data;
        nameAt.push_back(static_cast<std::uint32_t>(names.size()));
        names += s.name;
        names += '\0';
    }
    const auto namesName = static_cast<std::uint32_t>(names.size());
    names += ".shstrtab";
    names += '\0';
    const std::uint64_t namesOffset = b.bytes.size();
    b.bytes += names;
    b.align(8);
    const std::uint64_t table = b.bytes.size();
    const auto entry = [&](std::uint32_t name, std::uint32_t kind, std::uint64_t flags, std::uint64_t offset,
                           std::uint64_t size) {
        b.put(name, 4);
        b.put(kind, 4);
        b.put(flags, word);
        b.put(0, word);  // address
        b.put(offset, word);
        b.put(size, word);
        b.put(0, 4);  // link
        b.put(0, 4);  // info
        b.put(1, word);
        b.put(0, word);
    };
    entry(0, 0, 0, 0, 0);
    for (std::size_t i = 0; i < sections.size(); ++i) {
        const ElfSection& s = sections[i];
        entry(nameAt[i], s.type, s.flags, s.offset.value_or(offsets[i]), s.size.value_or(s.data.size()));
    }
    entry(namesName, 3, 0, namesOffset, names.size());
    const auto count = static_cast<std::uint16_t>(sections.size() + 2);
    std::string ident = "\x7f" "ELF";
    ident += static_cast<char>(wide ? 2 : 1);
    ident += static_cast<char>(bigEndian ? 2 : 1);
    ident += '\1';
    ident.resize(16, '\0');
    b.bytes.replace(0, 16, ident);
    ByteBuilder h(bigEndian);
    h.put(type, 2);
    h.put(wide ? 62 : 3, 2);  // machine
    h.put(1, 4);              // version
    h.put(0, word);           // entry
    h.put(0, word);           // program headers
    h.put(table, word);
    h.put(0, 4);              // flags
    h.put(headerSize, 2);
    h.put(0, 2);
    h.put(0, 2);
    h.put(wide ? 64 : 40, 2);
    h.put(count, 2);
    h.put(count - 1u, 2);
    b.bytes.replace(16, h.bytes.size(), h.bytes);
    return b.bytes;
}

struct PeSection {
    PeSection(std::string n, std::uint32_t f, std::string d, std::optional<std::uint32_t> v = std::nullopt)
        : name(std::move(n)), flags(f), data(std::move(d)), virtualSize(v)
    {
    }
    std::string name;  // longer than 8 bytes: written as "/N" into the string table
    std::uint32_t flags = 0x40000040;  // initialized data, readable
    std::string data;
    std::optional<std::uint32_t> virtualSize = std::nullopt;
};

// A PE image: MS-DOS header, "PE\0\0", COFF header, optional header with 16
// data directories, section table, raw data in 512-byte blocks, and the
// COFF string table when a name is long.
inline std::string peFile(const std::vector<PeSection>& sections, bool plus)
{
    ByteBuilder b;
    const std::uint32_t peAt = 0x80;
    const std::uint16_t optionalSize = plus ? 240 : 224;
    const std::size_t table = peAt + 24 + optionalSize;
    b.bytes.assign(table + 40 * sections.size(), '\0');
    b.bytes[0] = 'M';
    b.bytes[1] = 'Z';
    b.putAt(0x3c, peAt, 4);
    b.bytes.replace(peAt, 4, std::string("PE\0\0", 4));
    b.putAt(peAt + 4, plus ? 0x8664 : 0x14c, 2);
    b.putAt(peAt + 6, sections.size(), 2);
    b.putAt(peAt + 20, optionalSize, 2);
    b.putAt(peAt + 22, 0x22, 2);
    b.putAt(peAt + 24, plus ? 0x20b : 0x10b, 2);
    b.putAt(peAt + 24 + 32, 0x1000, 4);  // section alignment
    b.putAt(peAt + 24 + 36, 0x200, 4);   // file alignment
    b.putAt(peAt + 24 + (plus ? 108 : 92), 16, 4);
    b.align(0x200);
    std::string strings(4, '\0');
    std::uint32_t address = 0x1000;
    for (std::size_t i = 0; i < sections.size(); ++i) {
        const PeSection& s = sections[i];
        const std::size_t at = table + 40 * i;
        std::string name = s.name;
        if (name.size() > 8) {
            const std::string reference = "/" + std::to_string(strings.size());
            strings += name;
            strings += '\0';
            name = reference;
        }
        name.resize(8, '\0');
        b.bytes.replace(at, 8, name);
        const auto rawSize = static_cast<std::uint32_t>((s.data.size() + 0x1ff) & ~std::size_t{0x1ff});
        b.putAt(at + 8, s.virtualSize.value_or(static_cast<std::uint32_t>(s.data.size())), 4);
        b.putAt(at + 12, address, 4);
        b.putAt(at + 16, rawSize, 4);
        b.putAt(at + 20, s.data.empty() ? 0 : b.bytes.size(), 4);
        b.putAt(at + 36, s.flags, 4);
        b.bytes += s.data;
        b.align(0x200);
        address += 0x1000;
    }
    if (strings.size() > 4) {
        b.putAt(peAt + 12, b.bytes.size(), 4);  // symbols (none), then the strings
        ByteBuilder length;
        length.put(strings.size(), 4);
        strings.replace(0, 4, length.bytes);
        b.bytes += strings;
    }
    return b.bytes;
}

}  // namespace quarrow::testing
