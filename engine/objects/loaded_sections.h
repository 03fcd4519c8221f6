#pragma once
// The loaded, initialized sections of a program, library or object file:
// what GNU strings -d scans instead of the whole file. ELF files of either
// class and byte order and any machine, and PE images for i386 and x86-64,
// read from their section tables as the GNU binary-file library reads them:
//   ELF  sections with SHF_ALLOC whose type is neither SHT_NULL nor
//        SHT_NOBITS;
//   PE   sections with raw data holding code, or initialized data when
//        their name does not start with .debug, .zdebug or .stab; a section
//        counts min(VirtualSize, SizeOfRawData) bytes (all of its raw data
//        when VirtualSize is 0).
// Any other file, or one whose tables do not hold together, is not an
// object file here, and is scanned whole.

#include <cstdint>
#include <string>
#include <vector>

namespace quarrow {

// Something the library says about an object file on the way, on standard
// error; the scan goes on.
enum class ObjectNote {
    CorruptStringTableIndex,   // ELF: the section names cannot be found (the file is then scanned whole)
    SectionPastEndOfFile,      // ELF: some section's bytes go past the end of the file
    InvalidNumberOfRvaAndSizes,  // PE: more than 16 data directories
};

struct LoadedSection {
    std::string name;
    std::uint64_t offset = 0;
    std::uint64_t size = 0;
    // Its bytes go past the end of the file: reading it fails, nothing of it
    // is scanned.
    bool pastEndOfFile = false;
};

struct ObjectSections {
    // An object file with at least one loaded section of some size; false:
    // scan the whole file.
    bool object = false;
    std::vector<LoadedSection> sections;  // in the order of the section table
    std::vector<ObjectNote> notes;
};

// Reads the tables through pread on `descriptor`; a failed read means "not
// an object file".
ObjectSections readLoadedSections(int descriptor, std::uint64_t fileSize);

}  // namespace quarrow
