#pragma once
// Every control of the main window in one constant table: the builder in
// tform1.cpp creates and places them from it, and the widget tests check the
// window against the same rows.

#include <array>
#include <string_view>

namespace quarrow::ui {

enum class ControlKind { Button, Label, Edit, List, SpinBox, CheckBox };

// Which font a control shows its caption in.
enum class FontRole {
    Window,   // the window's font, inherited
    Arial19,  // Arial, 19 px characters
    Arial13,  // Arial, 13 px characters
    List,     // the result list's font
};

struct ControlEntry {
    std::string_view name;
    ControlKind kind;
    int left;
    int top;
    int width;
    int height;
    std::string_view caption;  // initial caption or text; the spin box's initial value
    FontRole font;
    int tabPosition;  // place in the keyboard tab order, -1 for labels
};

inline constexpr int kClientWidth = 951;
inline constexpr int kClientHeight = 561;

inline constexpr std::string_view kWindowCaption = "Quarrow in Non Text files (EXE DOC DLL PPT ....)";

// The window has 50 controls: 8 buttons, 5 labels, 3 edits, the list, the
// font-size box and 32 symbol check boxes (CheckBox1 is kSymbolChars[0]).
extern const std::array<ControlEntry, 50> kControls;

// The About menu's title and its entries, in order.
inline constexpr std::string_view kAboutTitle = "&About";
extern const std::array<std::string_view, 12> kAboutEntries;

}  // namespace quarrow::ui
