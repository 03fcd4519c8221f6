#pragma once
// The strings window's choice of encodings beyond single bytes and the
// ASCII of UTF-16: text in every script as UTF-8, as UTF-16 (either byte
// order, at even and odd offsets) and in one legacy
// code page (the charsets quarrow-scan --charset reads).

#include <QWidget>

#include <cstdint>
#include <vector>

class QCheckBox;
class QComboBox;

namespace quarrow::ui {

class StringsEncodingsBox final : public QWidget {
    Q_OBJECT
public:
    explicit StringsEncodingsBox(QWidget* parent);

    // The chosen charsets, as places in charsets() (text/charsets.h), in the
    // order quarrow-scan would take them.
    std::vector<std::uint8_t> charsets() const;

    QCheckBox* utf8Box = nullptr;
    QCheckBox* utf16leBox = nullptr;
    QCheckBox* utf16beBox = nullptr;
    QComboBox* codePageBox = nullptr;   // 0: none; then the single and multi-byte charsets
};

}  // namespace quarrow::ui
