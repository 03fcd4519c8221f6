/*
 * Implements FontSizeBox, a spin box whose key filter, validator and text handling let an
 * out-of-range typed number stand until fixup brings it into range. keyPressEvent refuses
 * printable characters that isAllowedChar rejects. validate calls an in-range whole number
 * Acceptable and any other text made of allowed characters Intermediate. fixup reads the text
 * through valueOfText and clamps it into kMinimum..kMaximum.
 */
#include "ui/font_size_box.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLocale>

#include <algorithm>

namespace quarrow::ui {
namespace {

// The locale's decimal point is allowed as a key, but valueOfText reads only whole numbers, so
// "9.5" stays Intermediate and fixup turns it into 8.
bool isAllowedChar(QChar c, const QLocale& locale)
{
    return c.isDigit() || c == u'+' || c == u'-' || locale.decimalPoint() == QString(c);
}

}  // namespace

FontSizeBox::FontSizeBox(QWidget* parent) : QSpinBox(parent)
{
    setRange(kMinimum, kMaximum);
    setValue(kMinimum);
    setAccelerated(false);
    // Let the typed text through unchanged on every key.
    setKeyboardTracking(true);
    // Typing reaches the line edit's signal; the buttons and setValue() only
    // the spin box's own.
    connect(lineEdit(), &QLineEdit::textChanged, this, &FontSizeBox::typedTextChanged);
    connect(this, &QSpinBox::textChanged, this, &FontSizeBox::typedTextChanged);
}

int FontSizeBox::valueOfText(const QString& text)
{
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    return ok ? value : kMinimum;
}

int FontSizeBox::typedValue() const
{
    return valueOfText(lineEdit()->text());
}

QValidator::State FontSizeBox::validate(QString& input, int& /*pos*/) const
{
    const QLocale l = locale();
    for (const QChar c : input) {
        if (!isAllowedChar(c, l))
            return QValidator::Invalid;
    }
    bool ok = false;
    const int value = input.toInt(&ok);
    return ok && value >= kMinimum && value <= kMaximum ? QValidator::Acceptable : QValidator::Intermediate;
}

void FontSizeBox::fixup(QString& input) const
{
    // Traced: "20" becomes "16", "3" becomes "8", and "-" or "" becomes "8", because valueOfText
    // gives the minimum for text that is not a whole number.
    input = QString::number(std::clamp(valueOfText(input), kMinimum, kMaximum));
}

void FontSizeBox::keyPressEvent(QKeyEvent* event)
{
    const QString text = event->text();
    // Chords with Control or Alt pass on unchecked, so shortcuts such as Ctrl+A still reach the
    // spin box.
    const bool printable = !text.isEmpty() && text.at(0).isPrint();
    if (printable && !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) &&
        !std::all_of(text.begin(), text.end(), [l = locale()](QChar c) { return isAllowedChar(c, l); })) {
        QApplication::beep();
        event->accept();
        return;
    }
    QSpinBox::keyPressEvent(event);
}

}  // namespace quarrow::ui
