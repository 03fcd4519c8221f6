#pragma once
// How a failure's message becomes the text and title of the error box.

#include <QString>

#include <string_view>

namespace quarrow::ui {

// The message with a full stop appended when its last character's code is
// above that of the full stop.
QString errorBoxText(std::string_view message);

// The program file's name without its extension.
QString programTitle();

}  // namespace quarrow::ui
