#pragma once
// Scripted answers for the window's dialogs, and a record of the error boxes.

#include "ui/dialogs.h"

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
    std::deque<QString> folderAnswers;
    // The filter chosen with each answer of saveFileAndFilter; 0 when none is left.
    std::deque<int> saveFilterAnswers;
    std::deque<bool> printerAnswers;
    // Next answers of askText; a null QString() stands for Cancel.
    std::deque<QString> textAnswers;
    std::vector<QString> textQuestions;
    // Applied to the printer before a confirming answer, as a user would
    // change the settings in the dialog.
    std::function<void(QPrinter&)> printerChoice;

    std::vector<ui::FileDialogSettings> openRequests;
    std::vector<ui::FileDialogSettings> saveRequests;
    std::vector<ErrorBox> errors;
    std::vector<ErrorBox> notes;  // same shape: title and text

    std::optional<QString> openFileName(QWidget*, const ui::FileDialogSettings& settings) override
    {
        openRequests.push_back(settings);
        return next(openAnswers);
    }
    std::optional<QString> folderName(QWidget*, const QString&) override { return next(folderAnswers); }
    std::optional<QString> saveFileName(QWidget*, const ui::FileDialogSettings& settings) override
    {
        saveRequests.push_back(settings);
        return next(saveAnswers);
    }
    std::optional<ui::SaveChoice> saveFileAndFilter(QWidget*, const ui::FileDialogSettings& settings) override
    {
        saveRequests.push_back(settings);
        const std::optional<QString> path = next(saveAnswers);
        int filter = 0;
        if (!saveFilterAnswers.empty()) {
            filter = saveFilterAnswers.front();
            saveFilterAnswers.pop_front();
        }
        if (!path)
            return std::nullopt;
        return ui::SaveChoice{*path, filter};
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
    std::optional<QString> askText(QWidget*, const QString& title, const QString&) override
    {
        textQuestions.push_back(title);
        return next(textAnswers);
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
