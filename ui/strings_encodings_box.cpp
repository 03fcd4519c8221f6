#include "ui/strings_encodings_box.h"

#include "text/charsets.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>

namespace quarrow::ui {
namespace {

std::uint8_t indexOf(std::string_view label)
{
    return charsetIndex(*charsetForLabel(label));
}

}  // namespace

StringsEncodingsBox::StringsEncodingsBox(QWidget* parent) : QWidget(parent)
{
    setObjectName("StringsEncodings");
    utf8Box = new QCheckBox(tr("UTF-&8"), this);
    utf8Box->setObjectName("StringsUtf8");
    utf8Box->setAccessibleName(tr("UTF-8 text in every script"));
    utf16leBox = new QCheckBox(tr("UTF-16LE"), this);
    utf16leBox->setObjectName("StringsUtf16LeAllScripts");
    utf16leBox->setAccessibleName(tr("UTF-16 little-endian text in every script"));
    utf16beBox = new QCheckBox(tr("UTF-16BE"), this);
    utf16beBox->setObjectName("StringsUtf16BeAllScripts");
    utf16beBox->setAccessibleName(tr("UTF-16 big-endian text in every script"));
    codePageBox = new QComboBox(this);
    codePageBox->setObjectName("StringsCodePage");
    codePageBox->setAccessibleName(tr("Code page"));
    codePageBox->addItem(tr("No code page"), -1);
    for (const Charset& charset : quarrow::charsets()) {
        if (charset.kind == CharsetKind::SingleByte || charset.kind == CharsetKind::MultiByte)
            codePageBox->addItem(QString::fromLatin1(charset.name.data(), static_cast<qsizetype>(charset.name.size())),
                                 charsetIndex(charset));
    }
    auto* label = new QLabel(tr("Every script in:"), this);
    auto* codePageLabel = new QLabel(tr("Code &page:"), this);
    codePageLabel->setBuddy(codePageBox);

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(label);
    row->addWidget(utf8Box);
    row->addWidget(utf16leBox);
    row->addWidget(utf16beBox);
    row->addSpacing(12);
    row->addWidget(codePageLabel);
    row->addWidget(codePageBox);
    row->addStretch(1);
}

std::vector<std::uint8_t> StringsEncodingsBox::charsets() const
{
    std::vector<std::uint8_t> chosen;
    if (utf8Box->isChecked())
        chosen.push_back(indexOf("utf-8"));
    if (utf16leBox->isChecked())
        chosen.push_back(indexOf("utf-16le"));
    if (utf16beBox->isChecked())
        chosen.push_back(indexOf("utf-16be"));
    if (const int codePage = codePageBox->currentData().toInt(); codePage >= 0)
        chosen.push_back(static_cast<std::uint8_t>(codePage));
    return chosen;
}

}  // namespace quarrow::ui
