/*
 * Builds the filter on where strings lie: a line edit for part of the file path and a combo box of
 * byte states. Either control's change emits changed, and applyTo copies the current values into
 * the window's StringsFilter. showFor hides the whole filter or just the state box, and applyTo
 * skips whatever is hidden.
 */
#include "ui/strings_place_filter.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>

namespace quarrow::ui {
namespace {

// The order here is the combo box's order from its second item on.
constexpr FsState kStates[] = {FsState::Allocated, FsState::Deleted, FsState::Unallocated, FsState::Slack,
                               FsState::Metadata};

}  // namespace

StringsPlaceFilter::StringsPlaceFilter(QWidget* parent) : QWidget(parent)
{
    setObjectName("StringsPlaceFilter");
    fileEdit = new QLineEdit(this);
    fileEdit->setObjectName("StringsFileFilter");
    fileEdit->setAccessibleName(tr("File filter"));
    fileEdit->setPlaceholderText(tr("Show only strings in files whose path contains..."));
    fileEdit->setClearButtonEnabled(true);
    auto* fileLabel = new QLabel(tr("Fi&le:"), this);
    fileLabel->setBuddy(fileEdit);
    stateBox = new QComboBox(this);
    stateBox->setObjectName("StringsStateFilter");
    stateBox->setAccessibleName(tr("State filter"));
    stateBox->addItem(tr("any state"));
    for (const FsState state : kStates)
        stateBox->addItem(QString::fromLatin1(fsStateName(state)));
    auto* stateLabel = new QLabel(tr("S&tate:"), this);
    stateLabel->setObjectName("StringsStateFilterLabel");
    stateLabel->setBuddy(stateBox);

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(fileLabel);
    row->addWidget(fileEdit, 1);
    row->addSpacing(12);
    row->addWidget(stateLabel);
    row->addWidget(stateBox);
    connect(fileEdit, &QLineEdit::textChanged, this, &StringsPlaceFilter::changed);
    connect(stateBox, &QComboBox::currentIndexChanged, this, &StringsPlaceFilter::changed);
}

void StringsPlaceFilter::applyTo(core::StringsFilter& filter) const
{
    // A hidden filter leaves the StringsFilter as it was.
    if (isHidden())
        return;
    filter.file = fileEdit->text().toUtf8().toStdString();
    if (stateBox->isHidden())
        return;
    const int state = stateBox->currentIndex();
    // Item 0 gives Unknown, which stands for any state; item 2 gives kStates[1], which is Deleted.
    filter.state = state >= 1 && state <= static_cast<int>(std::size(kStates)) ? kStates[state - 1] : FsState::Unknown;
}

void StringsPlaceFilter::showFor(bool files, bool states)
{
    setVisible(files);
    stateBox->setVisible(states);
    // The state label is found by the object name set in the constructor.
    findChild<QWidget*>(QStringLiteral("StringsStateFilterLabel"))->setVisible(states);
}

}  // namespace quarrow::ui
