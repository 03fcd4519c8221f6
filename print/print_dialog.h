#pragma once
// Where "Print options" asks the user. The program shows the system print
// dialog; tests answer with a scripted fake.

class QPrinter;
class QWidget;

namespace quarrow {

class PrintDialog {
public:
    virtual ~PrintDialog() = default;

    // Lets the user edit `printer` (which printer, paper, copies, ...).
    // Returns true when the user confirms.
    virtual bool choose(QPrinter& printer) = 0;
};

// The system print dialog with its default settings: no page range, no
// selection. It offers printing to a PDF file as well.
class SystemPrintDialog : public PrintDialog {
public:
    explicit SystemPrintDialog(QWidget* parent) : parent_(parent) {}
    bool choose(QPrinter& printer) override;

private:
    QWidget* parent_;
};

}  // namespace quarrow
