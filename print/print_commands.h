#pragma once
// "Print options" and "print screen".
//
// The window keeps one CurrentPrinter (created at start) and its handlers are:
//
//   Button8Click:  printOptions(currentPrinter, printDialog);
//   Button7Click:  printScreen(currentPrinter, *centralWidget());

#include <QSize>

class QWidget;

namespace quarrow {

class CurrentPrinter;
class PrintDialog;

// Shows the dialog on a copy of the current printer (or on a fresh one, PDF
// output among its choices, when there is none). Confirming makes the
// choice the current printer; cancelling keeps the one before.
void printOptions(CurrentPrinter& current, PrintDialog& dialog);

// Prints a picture of `clientArea` as it looks on screen, sized to keep its
// size on paper as on a 96 pixels-per-inch screen, at the top-left of the
// printable area. Throws Error("There is no default printer currently
// selected") without a printer, and Error("Printer selected is not valid")
// when the job cannot start. A started job is always ended.
void printScreen(const CurrentPrinter& current, QWidget& clientArea);

// The printed size in dots of a picture of `pixels` screen pixels:
// pixels x printer dpi / 96, rounded to the nearest dot, in each direction.
QSize printedSize(QSize pixels, int dpiX, int dpiY);

}  // namespace quarrow
