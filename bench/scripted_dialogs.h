#pragma once
// The window benchmarks' dialogs: "open file" answers with one path, every
// other dialog is cancelled, and error boxes are printed, not shown.

#include "ui/dialogs.h"

#include <cstdio>
#include <optional>

namespace quarrow::bench {

class ScriptedDialogs final : public ui::Dialogs {
public:
    QString openAnswer;
    std::optional<QString> openFileName(QWidget*, const ui::FileDialogSettings&) override { return openAnswer; }
    std::optional<QString> folderName(QWidget*, const QString&) override { return std::nullopt; }
    std::optional<QString> saveFileName(QWidget*, const ui::FileDialogSettings&) override { return std::nullopt; }
    std::optional<ui::SaveChoice> saveFileAndFilter(QWidget*, const ui::FileDialogSettings&) override
    {
        return std::nullopt;
    }
    bool editPrinterSettings(QWidget*, QPrinter&) override { return false; }
    std::optional<QString> askText(QWidget*, const QString&, const QString&) override { return std::nullopt; }
    void showError(QWidget*, const QString&, const QString& text) override
    {
        std::printf("error box: %s\n", qPrintable(text));
    }
};

}  // namespace quarrow::bench
