#pragma once
// The strings window's choice of encodings beyond single bytes and the
// ASCII of UTF-16: text in every script as UTF-8, as UTF-16 (either byte
// order, at even and odd offsets) and in any of the legacy code pages (the
// charsets quarrow-scan --charset reads).

#include <QWidget>

#include <cstdint>
#include <vector>

class QAction;
class QCheckBox;
class QMenu;
class QToolButton;

namespace quarrow::ui {

class StringsEncodingsBox final : public QWidget {
    Q_OBJECT
public:
    explicit StringsEncodingsBox(QWidget* parent);

    // The chosen charsets, as places in charsets() (text/charsets.h), in the
    // order quarrow-scan would take them.
    std::vector<std::uint8_t> charsets() const;

    // The menu's entry for the code page of this WHATWG label, or null.
    QAction* codePageEntry(const QString& label) const;

    QCheckBox* utf8Box = nullptr;
    QCheckBox* utf16leBox = nullptr;
    QCheckBox* utf16beBox = nullptr;
    QToolButton* codePagesButton = nullptr;  // shows the chosen code pages; opens codePagesMenu
    QMenu* codePagesMenu = nullptr;          // one checkable entry per code page

private:
    void showChosenCodePages();
};

}  // namespace quarrow::ui
