#pragma once
// "Print options" and "print screen".
//
// The window keeps one CurrentPrinter for its whole run. Its "Print options"
// button calls printOptions with a way to ask the user (the system print
// dialog, or a scripted answer in tests); its "print screen" button calls
// printScreen with its client area, the part below the menu bar.

#include <QRect>
#include <QSize>

#include <functional>

class QPrinter;
class QWidget;

namespace quarrow {

class CurrentPrinter;

// Lets the user edit `printer` (which printer, paper, copies, ...); true when
// the user confirms.
using ChoosePrinter = std::function<bool(QPrinter& printer)>;

// Asks `choose` about a copy of the current printer (or about a fresh one,
// PDF output among its choices, when there is none). Confirming makes the
// choice the current printer; cancelling keeps the one before.
void printOptions(CurrentPrinter& current, const ChoosePrinter& choose);

// Prints a picture of `clientArea` as it looks on screen at the top-left of
// the printable area, at its size on a 96 pixels-per-inch screen, or shrunk
// to fit the printable area when it is larger. Throws
// PrintError("There is no default printer currently selected") without a
// printer, and PrintError("Printer selected is not valid") when the job
// cannot start. A started job is always ended.
void printScreen(const CurrentPrinter& current, QWidget& clientArea);

// The printed size in dots of a picture of `pixels` screen pixels: pixels x
// printer dpi / 96, rounded to the nearest dot, in each direction. When that
// is larger than `printable` in either direction, it is shrunk, keeping its
// proportions, to the largest size that fits.
QSize printedSize(QSize pixels, int dpiX, int dpiY, QSize printable);

}  // namespace quarrow
