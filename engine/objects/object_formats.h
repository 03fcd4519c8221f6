#pragma once
// One reader per object format; each answers nothing for a file that is not
// of its format.

#include "objects/loaded_sections.h"
#include "objects/object_bytes.h"

#include <optional>

namespace quarrow::detail {

std::optional<ObjectSections> elfSections(const ObjectBytes& file);
std::optional<ObjectSections> peSections(const ObjectBytes& file);

}  // namespace quarrow::detail
