/*
 * Owns the one QPrinter that print jobs use, which can be null. It starts as the system's default
 * printer, when there is one, and replace() swaps in another, destroying the previous one.
 */
#include "print/current_printer.h"

#include <QPrinter>
#include <QPrinterInfo>

namespace quarrow {

CurrentPrinter::CurrentPrinter() : printer_(systemDefault()) {}

CurrentPrinter::CurrentPrinter(std::unique_ptr<QPrinter> printer) : printer_(std::move(printer)) {}

CurrentPrinter::~CurrentPrinter() = default;

void CurrentPrinter::replace(std::unique_ptr<QPrinter> printer)
{
    printer_ = std::move(printer);
}

std::unique_ptr<QPrinter> CurrentPrinter::systemDefault()
{
    const QPrinterInfo info = QPrinterInfo::defaultPrinter();
    // With no default printer, printer() then returns nullptr until replace() is called.
    if (info.isNull())
        return nullptr;
    return std::make_unique<QPrinter>(info, QPrinter::HighResolution);
}

}  // namespace quarrow
