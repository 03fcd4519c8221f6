/*
 * Builds the row of encoding controls for the strings window and turns its ticks into charset
 * places. Three check boxes stand for UTF-8 and the two UTF-16 byte orders, and a tool button
 * opens a menu with one checkable entry per single-byte or multi-byte code page. Each entry's data
 * is its place in charsets(), read back by charsets(), and each toggle rewrites the button's text
 * through showChosenCodePages.
 */
#include "ui/strings_encodings_box.h"

#include "text/charsets.h"

#include <QAction>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QToolButton>

namespace quarrow::ui {
namespace {

std::uint8_t indexOf(std::string_view label)
{
    // Maps a label to its charset's place in charsets(); only the three fixed UTF labels are
    // passed.
    return charsetIndex(*charsetForLabel(label));
}

// Ticking a code page leaves the menu open, so several can be ticked in one
// visit; Return and Escape still close it.
class StayOpenMenu final : public QMenu {
public:
    using QMenu::QMenu;

protected:
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        QAction* action = activeAction();
        // A release over an enabled checkable entry toggles it without the menu's default
        // handling, which would close the menu; any other release goes to QMenu.
        if (action && action->isEnabled() && action->isCheckable() && rect().contains(event->position().toPoint())) {
            action->trigger();
            return;
        }
        QMenu::mouseReleaseEvent(event);
    }
};

// With 2 names shown, four ticked code pages read as the first two followed by " and 2 more".
constexpr int kNamesShown = 2;  // more are counted, to keep the button narrow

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

    codePagesMenu = new StayOpenMenu(this);
    codePagesMenu->setObjectName("StringsCodePagesMenu");
    codePagesMenu->setAccessibleName(tr("Code pages"));
    for (const Charset& charset : quarrow::charsets()) {
        // The UTF kinds are skipped here because the check boxes above already cover them.
        if (charset.kind != CharsetKind::SingleByte && charset.kind != CharsetKind::MultiByte)
            continue;
        QAction* entry = codePagesMenu->addAction(
            QString::fromLatin1(charset.name.data(), static_cast<qsizetype>(charset.name.size())));
        entry->setCheckable(true);
        // The entry keeps its charset's place, which charsets() returns unchanged.
        entry->setData(charsetIndex(charset));
        connect(entry, &QAction::toggled, this, &StringsEncodingsBox::showChosenCodePages);
    }
    codePagesButton = new QToolButton(this);
    codePagesButton->setObjectName("StringsCodePages");
    codePagesButton->setAccessibleName(tr("Code pages"));
    codePagesButton->setToolTip(tr("Legacy code pages to read text in, as many as you like"));
    codePagesButton->setMenu(codePagesMenu);
    codePagesButton->setPopupMode(QToolButton::InstantPopup);
    codePagesButton->setToolButtonStyle(Qt::ToolButtonTextOnly);
    // Called once here so the button reads "None" before anything is ticked.
    showChosenCodePages();

    auto* label = new QLabel(tr("Every script in:"), this);
    auto* codePageLabel = new QLabel(tr("Code &pages:"), this);
    // The buddy lets the label's mnemonic move focus to the button.
    codePageLabel->setBuddy(codePagesButton);

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(label);
    row->addWidget(utf8Box);
    row->addWidget(utf16leBox);
    row->addWidget(utf16beBox);
    row->addSpacing(12);
    row->addWidget(codePageLabel);
    row->addWidget(codePagesButton);
    row->addStretch(1);
}

std::vector<std::uint8_t> StringsEncodingsBox::charsets() const
{
    std::vector<std::uint8_t> chosen;
    // Places come out in a fixed order: UTF-8, UTF-16LE, UTF-16BE, then ticked code pages in menu
    // order.
    if (utf8Box->isChecked())
        chosen.push_back(indexOf("utf-8"));
    if (utf16leBox->isChecked())
        chosen.push_back(indexOf("utf-16le"));
    if (utf16beBox->isChecked())
        chosen.push_back(indexOf("utf-16be"));
    for (const QAction* entry : codePagesMenu->actions()) {
        if (entry->isChecked())
            chosen.push_back(static_cast<std::uint8_t>(entry->data().toInt()));
    }
    return chosen;
}

QAction* StringsEncodingsBox::codePageEntry(const QString& label) const
{
    for (QAction* entry : codePagesMenu->actions()) {
        if (entry->text() == label)
            return entry;
    }
    return nullptr;
}

void StringsEncodingsBox::showChosenCodePages()
{
    QStringList names;
    for (const QAction* entry : codePagesMenu->actions()) {
        if (entry->isChecked())
            names << entry->text();
    }
    // Only the first kNamesShown names go on the button; the remainder is counted.
    QString shown = names.isEmpty() ? tr("None") : names.mid(0, kNamesShown).join(QStringLiteral(", "));
    if (names.size() > kNamesShown)
        shown += tr(" and %n more", nullptr, static_cast<int>(names.size() - kNamesShown));
    codePagesButton->setText(shown);
    // The accessible description always lists every ticked code page, even when the button
    // shortens the list.
    codePagesButton->setAccessibleDescription(names.isEmpty() ? tr("None") : names.join(QStringLiteral(", ")));
}

}  // namespace quarrow::ui
