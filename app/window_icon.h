#pragma once
// The program's icon, drawn once as data/icons/quarrow.svg and rendered to
// PNGs at build time, for the title bar and the task switcher.

#include <QIcon>

#include <array>

namespace quarrow::app {

// The rendered sizes, in pixels; the same set is installed in the icon theme.
inline constexpr std::array<int, 6> kIconSizes = {16, 32, 48, 64, 128, 256};

QIcon windowIcon();

}  // namespace quarrow::app
