/*
 * Runs the system print dialog modally, editing the caller's printer, and reports whether the user
 * accepted.
 */
#include "print_dialog.h"

#include <QPrintDialog>

namespace quarrow {

bool SystemPrintDialog::choose(QPrinter& printer)
{
    QPrintDialog dialog(&printer, parent_);
    // setOptions replaces the whole set, so only these three are on.
    dialog.setOptions(QAbstractPrintDialog::PrintToFile | QAbstractPrintDialog::PrintCollateCopies |
                      QAbstractPrintDialog::PrintShowPageSize);
    return dialog.exec() == QDialog::Accepted;
}

}  // namespace quarrow
