#include "ui/strings_table_model.h"

#include "stores/string_store.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cstdint>
#include <functional>
#include <numeric>
#include <optional>
#include <string>
#include <string_view>

namespace quarrow::ui {
namespace {

// Longest string for which sorting by length counts instead of comparing.
constexpr std::size_t kCountingSortLimit = std::size_t{1} << 22;

// Case folding of the bytes a string may hold, shown as Latin-1.
const std::array<unsigned char, 256>& foldTable()
{
    static const std::array<unsigned char, 256> table = [] {
        std::array<unsigned char, 256> t{};
        for (int b = 0; b < 256; ++b) {
            const char16_t folded = QChar(static_cast<char16_t>(b)).toCaseFolded().unicode();
            t[static_cast<std::size_t>(b)] = static_cast<unsigned char>(folded < 256 ? folded : b);
        }
        return t;
    }();
    return table;
}

unsigned char fold(char c)
{
    return foldTable()[static_cast<unsigned char>(c)];
}

struct FoldedHash {
    std::size_t operator()(char c) const { return fold(c); }
};
struct FoldedEqual {
    bool operator()(char a, char b) const { return fold(a) == fold(b); }
};

// The filter text as the bytes the strings hold, or nothing when it has a
// character no string can hold.
std::optional<std::string> latin1Bytes(const QString& text)
{
    std::string bytes;
    bytes.reserve(static_cast<std::size_t>(text.size()));
    for (const QChar c : text) {
        if (c.unicode() > 0xff)
            return std::nullopt;
        bytes += static_cast<char>(c.unicode());
    }
    return bytes;
}

QString encodingText(StringEncoding encoding)
{
    switch (encoding) {
    case StringEncoding::Single:
        return QStringLiteral("8-bit");
    case StringEncoding::Utf16Le:
        return QStringLiteral("UTF-16LE");
    case StringEncoding::Utf16Be:
        return QStringLiteral("UTF-16BE");
    default:  // the window offers s, l and b only
        break;
    }
    return {};
}

// The store's own order: s, l, b at one offset.
int encodingRank(StringEncoding encoding)
{
    switch (encoding) {
    case StringEncoding::Single:
        return 0;
    case StringEncoding::Utf16Le:
        return 1;
    case StringEncoding::Utf16Be:
        return 2;
    default:  // the window offers s, l and b only
        break;
    }
    return 3;
}

// Sorts store indices by text, byte by byte. The first eight bytes as a
// big-endian number (zeros past a short text, which no text holds) go
// through a radix sort, which reads each text once instead of at every
// comparison; only runs sharing those eight bytes compare the rest.
// Equal texts keep the store's order.
void sortByText(const StringStore& store, bool ascending, std::vector<std::uint32_t>& order)
{
    struct Keyed {
        std::uint64_t prefix;
        std::uint32_t index;
    };
    const std::size_t count = order.size();
    std::vector<Keyed> keys(count), spare(count);
    for (std::uint32_t i = 0; i < count; ++i) {
        const std::string_view text = store.text(i);
        std::uint64_t prefix = 0;
        for (std::size_t k = 0; k < 8; ++k)
            prefix = (prefix << 8) | (k < text.size() ? static_cast<unsigned char>(text[k]) : 0u);
        keys[i] = {ascending ? prefix : ~prefix, i};
    }
    for (int shift = 0; shift < 64; shift += 8) {
        std::array<std::size_t, 257> starts{};
        for (const Keyed& key : keys)
            ++starts[((key.prefix >> shift) & 0xff) + 1];
        if (*std::max_element(starts.begin(), starts.end()) == count)
            continue;  // one value in this byte: the pass would change nothing
        std::partial_sum(starts.begin(), starts.end(), starts.begin());
        for (const Keyed& key : keys)
            spare[starts[(key.prefix >> shift) & 0xff]++] = key;
        keys.swap(spare);
    }
    std::vector<Keyed>().swap(spare);
    for (std::size_t begin = 0; begin < count;) {
        std::size_t end = begin + 1;
        bool longer = store.text(keys[begin].index).size() > 8;
        for (; end < count && keys[end].prefix == keys[begin].prefix; ++end)
            longer = longer || store.text(keys[end].index).size() > 8;
        if (longer && end - begin > 1) {
            std::sort(keys.begin() + static_cast<std::ptrdiff_t>(begin), keys.begin() + static_cast<std::ptrdiff_t>(end),
                      [&](const Keyed& a, const Keyed& b) {
                          const std::string_view ta = store.text(a.index), tb = store.text(b.index);
                          if (ta != tb)
                              return ascending ? ta < tb : tb < ta;
                          return a.index < b.index;
                      });
        }
        begin = end;
    }
    for (std::size_t k = 0; k < count; ++k)
        order[k] = keys[k].index;
}

}  // namespace

StringsTableModel::StringsTableModel(QObject* parent) : QAbstractTableModel(parent) {}

int StringsTableModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(shown_.size());
}

int StringsTableModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

std::size_t StringsTableModel::totalCount() const
{
    return store_ ? store_->count() : 0;
}

QString StringsTableModel::offsetText(std::uint64_t offset) const
{
    switch (radix_) {
    case OffsetRadix::Hex:
        return QStringLiteral("0x") + QString::number(offset, 16).toUpper();
    case OffsetRadix::Decimal:
        return QString::number(offset);
    case OffsetRadix::Octal:
        return offset == 0 ? QStringLiteral("0") : QStringLiteral("0") + QString::number(offset, 8);
    }
    return {};
}

QVariant StringsTableModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || !store_ || static_cast<std::size_t>(index.row()) >= shown_.size())
        return {};
    const std::uint32_t i = storeIndex(index.row());
    if (role == Qt::TextAlignmentRole) {
        const bool number = index.column() == OffsetColumn || index.column() == LengthColumn;
        return QVariant::fromValue(Qt::AlignVCenter | (number ? Qt::AlignRight : Qt::AlignLeft));
    }
    if (role != Qt::DisplayRole)
        return {};
    switch (index.column()) {
    case OffsetColumn:
        return offsetText(store_->offset(i));
    case EncodingColumn:
        return encodingText(store_->encoding(i));
    case LengthColumn:
        return static_cast<qulonglong>(store_->text(i).size());
    case TextColumn: {
        const std::string_view text = store_->text(i);
        return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
    }
    }
    return {};
}

QVariant StringsTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    switch (section) {
    case OffsetColumn:
        return tr("Offset");
    case EncodingColumn:
        return tr("Encoding");
    case LengthColumn:
        return tr("Length");
    case TextColumn:
        return tr("Text");
    }
    return {};
}

void StringsTableModel::showStore(const StringStore* store)
{
    beginResetModel();
    store_ = store;
    rebuildOrder();
    rebuildShown();
    endResetModel();
}

QString StringsTableModel::setFilter(const StringsFilter& filter)
{
    beginResetModel();
    filter_ = filter;
    pattern_ = QRegularExpression();
    patternValid_ = true;
    if (filter_.regex) {
        pattern_.setPattern(filter_.text);
        pattern_.setPatternOptions(filter_.caseSensitive ? QRegularExpression::NoPatternOption
                                                         : QRegularExpression::CaseInsensitiveOption);
        patternValid_ = pattern_.isValid();
        if (patternValid_)
            pattern_.optimize();
    }
    rebuildShown();
    endResetModel();
    return patternValid_ ? QString() : pattern_.errorString();
}

void StringsTableModel::setRadix(OffsetRadix radix)
{
    radix_ = radix;
    if (!shown_.empty())
        emit dataChanged(index(0, OffsetColumn), index(rowCount() - 1, OffsetColumn), {Qt::DisplayRole});
    // Sorting by offset does not depend on how it is written.
}

void StringsTableModel::sort(int column, Qt::SortOrder order)
{
    if (column < 0 || column >= ColumnCount)
        return;
    beginResetModel();
    sortColumn_ = column;
    sortOrder_ = order;
    rebuildOrder();
    rebuildShown();
    endResetModel();
}

void StringsTableModel::rebuildOrder()
{
    order_.clear();
    order_.shrink_to_fit();
    const std::size_t count = totalCount();
    if (count == 0 || (sortColumn_ == OffsetColumn && sortOrder_ == Qt::AscendingOrder))
        return;  // store order
    order_.resize(count);
    std::iota(order_.begin(), order_.end(), std::uint32_t{0});
    if (sortColumn_ == OffsetColumn) {
        std::reverse(order_.begin(), order_.end());
        return;
    }
    const StringStore& store = *store_;
    const bool ascending = sortOrder_ == Qt::AscendingOrder;
    // Equal keys keep the store's order (offset order), so a sort gives one
    // answer whatever the table showed before.
    switch (sortColumn_) {
    case EncodingColumn: {
        // Three keys: one counting pass instead of a comparison sort.
        std::array<std::vector<std::uint32_t>, 3> buckets;
        for (std::uint32_t i = 0; i < count; ++i)
            buckets[static_cast<std::size_t>(encodingRank(store.encoding(i)))].push_back(i);
        if (!ascending)
            std::reverse(buckets.begin(), buckets.end());
        auto out = order_.begin();
        for (const auto& bucket : buckets)
            out = std::copy(bucket.begin(), bucket.end(), out);
        break;
    }
    case LengthColumn: {
        // Lengths are few and small: a counting sort, stable, so equal
        // lengths stay in offset order.
        std::size_t longest = 0;
        for (std::uint32_t i = 0; i < count; ++i)
            longest = std::max(longest, store.text(i).size());
        if (longest <= kCountingSortLimit) {
            std::vector<std::uint32_t> starts(longest + 2, 0);
            const auto slot = [&](std::uint32_t i) {
                const std::size_t length = store.text(i).size();
                return ascending ? length : longest - length;
            };
            for (std::uint32_t i = 0; i < count; ++i)
                ++starts[slot(i) + 1];
            std::partial_sum(starts.begin(), starts.end(), starts.begin());
            for (std::uint32_t i = 0; i < count; ++i)
                order_[starts[slot(i)]++] = i;
            break;
        }
        std::stable_sort(order_.begin(), order_.end(), [&](std::uint32_t a, std::uint32_t b) {
            const std::size_t la = store.text(a).size(), lb = store.text(b).size();
            return ascending ? la < lb : lb < la;
        });
        break;
    }
    case TextColumn:
        sortByText(store, ascending, order_);
        break;
    }
}

void StringsTableModel::rebuildShown()
{
    shown_.clear();
    shown_.shrink_to_fit();
    const std::size_t count = totalCount();
    if (count == 0 || !patternValid_)
        return;
    const auto indexAt = [this](std::size_t k) {
        return order_.empty() ? static_cast<std::uint32_t>(k) : order_[k];
    };
    const auto keep = [&](auto matches) {
        for (std::size_t k = 0; k < count; ++k) {
            const std::uint32_t i = indexAt(k);
            if (matches(store_->text(i)))
                shown_.push_back(i);
        }
    };

    if (filter_.text.isEmpty()) {
        shown_.resize(count);
        for (std::size_t k = 0; k < count; ++k)
            shown_[k] = indexAt(k);
    } else if (filter_.regex) {
        std::u16string wide;
        keep([&](std::string_view text) {
            wide.resize(text.size());
            for (std::size_t k = 0; k < text.size(); ++k)
                wide[k] = static_cast<unsigned char>(text[k]);
            return pattern_.match(QStringView(wide.data(), static_cast<qsizetype>(wide.size()))).hasMatch();
        });
    } else if (const std::optional<std::string> needle = latin1Bytes(filter_.text); !needle) {
        // A character above Latin-1: no string holds it.
    } else if (filter_.caseSensitive) {
        keep([&](std::string_view text) { return text.find(*needle) != std::string_view::npos; });
    } else {
        const std::boyer_moore_horspool_searcher searcher(needle->begin(), needle->end(), FoldedHash{}, FoldedEqual{});
        keep([&](std::string_view text) { return std::search(text.begin(), text.end(), searcher) != text.end(); });
    }
    shown_.shrink_to_fit();
}

}  // namespace quarrow::ui
