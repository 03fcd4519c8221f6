#pragma once
// The printer that print jobs go to, with its settings: the system's default
// at start, replaced when the user confirms "Print options".

#include <memory>

class QPrinter;

namespace quarrow {

class CurrentPrinter {
public:
    // Starts with the system's default printer, or with none when the
    // system has none.
    CurrentPrinter();
    explicit CurrentPrinter(std::unique_ptr<QPrinter> printer);
    ~CurrentPrinter();

    CurrentPrinter(const CurrentPrinter&) = delete;
    CurrentPrinter& operator=(const CurrentPrinter&) = delete;

    // nullptr when there is no printer.
    QPrinter* printer() const { return printer_.get(); }

    void replace(std::unique_ptr<QPrinter> printer);

    // The system's default printer, or nullptr.
    static std::unique_ptr<QPrinter> systemDefault();

private:
    std::unique_ptr<QPrinter> printer_;
};

}  // namespace quarrow
