/*
 * Fills the two tables the header declares: kControls, the 50 rows the window builder creates and
 * places and the widget tests check the window against, and kAboutEntries, the About menu's lines
 * in order. Each control row gives its name, kind, rectangle in the client area (left, top, width,
 * height), initial caption, font role and tab position. Rows are not in tab order. The 45 rows
 * that are not labels carry tab positions 0 to 44, each once, with the list at 0, and the five
 * labels carry -1. A position or caption changed here changes both the window and what the tests
 * expect.
 */
#include "ui/control_table.h"

namespace quarrow::ui {

using K = ControlKind;
using F = FontRole;

// The declared size sets the count. A braced list one row short would still compile and leave a
// value-initialised row with an empty name and kind Button, so a row added or removed needs the
// size and the header's counts changed with it. The coordinates fit the 951 by 561 client area;
// for example, the list spans 16 to 937 across and 48 to 369 down. Edit2 and edit3 start at 80
// characters per line and 30000 lines, the values Label4 and Label5 name above them. Of the check
// boxes, only CheckBox2 and CheckBox10 use Arial fonts; the rest use the window's.
const std::array<ControlEntry, 50> kControls = {{
    {"Button1", K::Button, 8, 8, 89, 33, "open file", F::Window, 1},
    {"Button3", K::Button, 112, 8, 89, 33, "Save result", F::Window, 3},
    {"Button4", K::Button, 216, 8, 89, 33, "reset", F::Window, 4},
    {"Button7", K::Button, 320, 8, 89, 33, "print screen", F::Window, 8},
    {"Button2", K::Button, 432, 8, 89, 33, "exit", F::Window, 2},
    {"Label4", K::Label, 544, 0, 121, 16, "characters per line", F::Window, -1},
    {"Edit2", K::Edit, 576, 24, 41, 24, "80", F::Window, 43},
    {"Label5", K::Label, 704, 0, 133, 16, "Max number of lines", F::Window, -1},
    {"edit3", K::Edit, 728, 24, 57, 24, "30000", F::Window, 44},
    {"ListBox1", K::List, 16, 48, 921, 321, "", F::List, 0},
    {"Label2", K::Label, 296, 376, 52, 16, "Line = 0", F::Window, -1},
    {"Button5", K::Button, 96, 384, 153, 25, "search", F::Window, 6},
    {"Edit1", K::Edit, 112, 416, 121, 24, "", F::Window, 5},
    {"Button6", K::Button, 128, 448, 89, 25, "new search", F::Window, 7},
    {"SpinEdit1", K::SpinBox, 296, 424, 41, 26, "8", F::Window, 9},
    {"label1", K::Label, 344, 424, 126, 16, "Font smaller/bigger", F::Window, -1},
    {"Button8", K::Button, 432, 376, 89, 33, "Print options", F::Window, 10},
    {"Label3", K::Label, 592, 376, 216, 16, "Check also for these chars in text", F::Window, -1},
    {"CheckBox1", K::CheckBox, 560, 400, 81, 17, "   space", F::Window, 11},
    {"CheckBox2", K::CheckBox, 560, 424, 81, 17, "      . ", F::Arial19, 12},
    {"CheckBox3", K::CheckBox, 560, 448, 81, 17, "        :", F::Window, 13},
    {"CheckBox4", K::CheckBox, 560, 472, 81, 17, "      @", F::Window, 14},
    {"CheckBox5", K::CheckBox, 560, 496, 81, 17, "      !", F::Window, 15},
    {"CheckBox6", K::CheckBox, 560, 520, 81, 17, "      #", F::Window, 16},
    {"CheckBox7", K::CheckBox, 656, 400, 81, 17, "       $", F::Window, 17},
    {"CheckBox8", K::CheckBox, 656, 424, 81, 17, "       %", F::Window, 18},
    {"CheckBox9", K::CheckBox, 656, 448, 81, 17, "        ^", F::Window, 19},
    {"CheckBox10", K::CheckBox, 656, 472, 81, 17, "  and sign", F::Arial13, 20},
    {"CheckBox11", K::CheckBox, 656, 496, 81, 17, "        *", F::Window, 21},
    {"CheckBox12", K::CheckBox, 656, 520, 81, 17, "        (", F::Window, 22},
    {"CheckBox13", K::CheckBox, 752, 400, 97, 17, "        )", F::Window, 23},
    {"CheckBox14", K::CheckBox, 752, 424, 97, 17, " minus sign", F::Window, 24},
    {"CheckBox15", K::CheckBox, 752, 448, 97, 17, "       _", F::Window, 25},
    {"CheckBox16", K::CheckBox, 752, 472, 97, 17, "       =", F::Window, 26},
    {"CheckBox17", K::CheckBox, 752, 496, 97, 17, "       +", F::Window, 27},
    {"CheckBox18", K::CheckBox, 752, 520, 97, 17, "        [", F::Window, 28},
    {"CheckBox19", K::CheckBox, 864, 400, 65, 17, "       ]", F::Window, 29},
    {"CheckBox20", K::CheckBox, 864, 424, 65, 17, "       {", F::Window, 30},
    {"CheckBox21", K::CheckBox, 864, 448, 65, 17, "       }", F::Window, 31},
    {"CheckBox22", K::CheckBox, 864, 472, 65, 17, "       |", F::Window, 32},
    {"CheckBox23", K::CheckBox, 864, 496, 65, 17, "       \\", F::Window, 33},
    {"CheckBox24", K::CheckBox, 864, 520, 65, 17, "       /", F::Window, 34},
    {"CheckBox25", K::CheckBox, 480, 424, 65, 17, "       ?", F::Window, 35},
    {"CheckBox26", K::CheckBox, 480, 448, 65, 17, "       \"", F::Window, 36},
    {"CheckBox27", K::CheckBox, 480, 472, 65, 17, "       '", F::Window, 37},
    {"CheckBox28", K::CheckBox, 480, 496, 65, 17, "       ;", F::Window, 38},
    {"CheckBox29", K::CheckBox, 480, 520, 65, 17, "      <", F::Window, 39},
    {"CheckBox30", K::CheckBox, 376, 448, 97, 17, "       >", F::Window, 40},
    {"CheckBox31", K::CheckBox, 376, 472, 97, 17, "       ~", F::Window, 41},
    {"CheckBox32", K::CheckBox, 376, 496, 97, 17, "      `", F::Window, 42},
}};

// Entries that would name a person or an outside address speak of the
// Quarrow project instead.
const std::array<std::string_view, 12> kAboutEntries = {
    "This program seeks text in non text files such as exe , com , doc , pic files etc.",
    "The search is case sensitive",
    "written by the Quarrow project",
    "version 7.0",
    "contact: through the Quarrow project's issue tracker",
    "homepage1: the Quarrow project page",
    "homepage2: the Quarrow source repository",
    "Lots of other programs at my homepages",
    "Now you may ask, why use this program",
    "Sometimes nice info is hidden in non text files",
    "Stuff like passwords and cheats",
    "enjoy",
};

}  // namespace quarrow::ui
