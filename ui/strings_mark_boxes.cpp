/*
 * Fills and reads the strings window's script and kind combo boxes. Both fill functions go through
 * refill, which keeps the chosen item by its data, so the filter stays put when the counts change.
 * chosenScript and chosenKinds read an item's data back as a script code or a kind bit set, and
 * chooseKind selects a kind by its single bit.
 */
#include "ui/strings_mark_boxes.h"

#include "find/find_kinds.h"

#include <QLocale>

namespace quarrow::ui {
namespace {

QString latin1(std::string_view text)
{
    return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
}

QString counted(const QString& name, std::uint64_t count)
{
    // Shows a name followed by its count in the locale's digit grouping, as "Latin (1,234)" in an
    // English locale.
    return QComboBox::tr("%1 (%2)").arg(name, QLocale().toString(static_cast<qulonglong>(count)));
}

// Refills the box and chooses again the item whose data was chosen.
template <typename Fill>
void refill(QComboBox& box, Fill fill)
{
    const QVariant chosen = box.currentData();
    // The blocker lasts to the end, so clearing, filling and choosing again emit no change signal.
    const QSignalBlocker quiet(box);
    box.clear();
    fill();
    const int again = box.findData(chosen);
    // When the old choice is gone, the first item is chosen, which is "Every script" or "Every
    // string".
    box.setCurrentIndex(again < 0 ? 0 : again);
}

}  // namespace

void fillScriptBox(QComboBox& box, const core::StringMarks& marks)
{
    refill(box, [&] {
        box.addItem(QComboBox::tr("Every script"), static_cast<int>(kNoScript));
        for (const core::ScriptCount& script : marks.scripts)
            box.addItem(counted(latin1(scriptName(script.script)), script.strings), static_cast<int>(script.script));
    });
}

void fillKindBox(QComboBox& box, const core::StringMarks& marks)
{
    refill(box, [&] {
        // Data 0 means no kind filter, and the full bit set means a string with any kind.
        box.addItem(QComboBox::tr("Every string"), 0u);
        box.addItem(QComboBox::tr("Any kind found"), KindSet::all().bits());
        for (std::size_t k = 0; k < kFindKindCount; ++k) {
            // Kinds no string holds are left out, so chooseKind fails for them.
            if (marks.kindStrings[k] == 0)
                continue;
            const auto kind = static_cast<FindKind>(k);
            // Kind k is stored as bit k, so kind 3 has data 8.
            box.addItem(counted(latin1(kindName(kind)), marks.kindStrings[k]), std::uint32_t{1} << k);
        }
    });
}

ScriptCode chosenScript(const QComboBox& box)
{
    // An empty box reads as no script.
    return box.currentIndex() < 0 ? kNoScript : static_cast<ScriptCode>(box.currentData().toInt());
}

std::uint32_t chosenKinds(const QComboBox& box)
{
    return box.currentIndex() < 0 ? 0 : box.currentData().toUInt();
}

bool chooseKind(QComboBox& box, FindKind kind)
{
    const int at = box.findData(std::uint32_t{1} << static_cast<unsigned>(kind));
    if (at < 0)
        return false;
    box.setCurrentIndex(at);
    return true;
}

}  // namespace quarrow::ui
