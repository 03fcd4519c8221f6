#pragma once
// Scripted answers for the window's dialogs, and a record of the error boxes.

#include "dialogs.h"

#include <QString>

#include <deque>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace quarrow::testing {

class FakeDialogs final : public ui::Dialogs {
public:
    struct ErrorBox {
        QString title;
        QString text;
    };

    // Next answers of the file dialogs; a null QString() stands for Cancel.
    std::deque<QString> openAnswers;
    std::deque<QString> saveAnswers;
    std::deque<bool> printerAnswers;
    // Applied to the printer before a confirming answer, as a user would
    // change the settings in the dialog.
    std::function<void(QPrinter&)> printerChoice;

    std::vector<ui::FileDialogSettings> openRequests;
    std::vector<ErrorBox> errors;
    std::vector<ErrorBox> notes;  // same shape: title and text

    std::optional<QString> openFileName(QWidget*, const ui::FileDialogSettings& settings) override
    {
        openRequests.push_back(settings);
        return next(openAnswers);
    }
    std::optional<QString> saveFileName(QWidget*, const ui::FileDialogSettings&) override
    {
        return next(saveAnswers);
    }
    bool editPrinterSettings(QWidget*, QPrinter& printer) override
    {
        if (printerAnswers.empty())
            return false;
        const bool answer = printerAnswers.front();
        printerAnswers.pop_front();
        if (answer && printerChoice)
            printerChoice(printer);
        return answer;
    }
    void showError(QWidget*, const QString& title, const QString& text) override
    {
        errors.push_back({title, text});
    }
    void showNote(QWidget*, const QString& title, const QString& text) override { notes.push_back({title, text}); }

private:
    static std::optional<QString> next(std::deque<QString>& answers)
    {
        if (answers.empty())
            return std::nullopt;
        const QString answer = answers.front();
        answers.pop_front();
        if (answer.isNull())
            return std::nullopt;
        return answer;
    }
};

}  // namespace quarrow::testing
