/*
 * Tries the ELF reader first, then PE; a file that neither reader accepts gets no sections and
 * object false, so it is scanned whole.
 */
#include "objects/loaded_sections.h"

#include "objects/object_formats.h"

namespace quarrow {

ObjectSections readLoadedSections(int descriptor, std::uint64_t fileSize)
{
    const detail::ObjectBytes file(descriptor, fileSize);
    if (auto elf = detail::elfSections(file))
        return *elf;
    if (auto pe = detail::peSections(file))
        return *pe;
    return {};
}

}  // namespace quarrow
