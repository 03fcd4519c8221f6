#pragma once
// The strings window's script and kind filters: combo boxes listing the
// scripts and kinds of the strings found, with how many strings each has.
// An item's data is what StringsFilter takes: the script code, or the kinds'
// bits.

#include "core/string_marks.h"

#include <QComboBox>

namespace quarrow::ui {

// Lists "Every script" then the scripts present; the one chosen stays
// chosen when it is still there.
void fillScriptBox(QComboBox& box, const core::StringMarks& marks);
// Lists "Every string", "Any kind" then the kinds present.
void fillKindBox(QComboBox& box, const core::StringMarks& marks);

ScriptCode chosenScript(const QComboBox& box);
std::uint32_t chosenKinds(const QComboBox& box);

// Chooses the item of that kind; false when no string holds it.
bool chooseKind(QComboBox& box, FindKind kind);

}  // namespace quarrow::ui
