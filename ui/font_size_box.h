#pragma once
// The font-size box: up/down buttons stay within 8..16, but a typed number
// outside that range is reported as typed until the box loses the focus,
// when it is brought back into the range. Keys other than digits, signs and
// the decimal separator are refused with a beep.

#include <QSpinBox>

namespace quarrow::ui {

class FontSizeBox final : public QSpinBox {
    Q_OBJECT
public:
    static constexpr int kMinimum = 8;
    static constexpr int kMaximum = 16;

    explicit FontSizeBox(QWidget* parent = nullptr);

    // The number the box shows now: its text as typed, or the minimum when
    // the text is not a whole number (empty, a lone sign).
    int typedValue() const;

    // The same rule for any text.
    static int valueOfText(const QString& text);

signals:
    // The text changed, by typing or by the buttons, valid or not.
    void typedTextChanged();

protected:
    QValidator::State validate(QString& input, int& pos) const override;
    void fixup(QString& input) const override;
    void keyPressEvent(QKeyEvent* event) override;
};

}  // namespace quarrow::ui
