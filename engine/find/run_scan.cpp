/*
 * For each text of a batch, it sets a bit per run class when the text holds at least that class's
 * length of members in a row. runFeedFor picks the loop for a ScanPath. RunScan's constructor
 * checks the classes and builds the nibble tables the AVX2 loop reads. The reference and portable
 * loops differ only in how they search one text.
 */
#include "find/run_scan.h"

#include <stdexcept>

namespace quarrow {
namespace detail {

void runFeedReference(const RunTables& tables, const TextBatch& texts, std::size_t count,
                      std::vector<std::uint16_t>& found)
{
    found.assign(count, 0);
    for (std::size_t i = 0; i < count; ++i) {
        const std::string_view text = texts.text(i);
        for (std::size_t k = 0; k < tables.classes.size(); ++k) {
            const RunClass& c = tables.classes[k];
            std::size_t run = 0;
            for (char ch : text) {
                // A non-member resets the count. The bit is set once, at the first run reaching
                // the length, and the rest of the text is skipped.
                run = c.member[static_cast<unsigned char>(ch)] ? run + 1 : 0;
                if (run >= c.length) {
                    found[i] = static_cast<std::uint16_t>(found[i] | (1u << k));
                    break;
                }
            }
        }
    }
}

namespace {

// The last character of each window is looked at first: one outside the
// class lets the window jump past it, so a rare class costs a look every
// `length` characters, and no character is looked at more than twice.
bool holdsRun(std::string_view text, const RunClass& c)
{
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
    const std::size_t size = text.size();
    std::size_t start = 0;
    std::size_t checked = 0;  // members known from start on
    // Example: class letters, length 3, text "a1bcd". The first window finds 'b' and stops at '1',
    // so checked becomes 1 and start becomes 2. The next window walks 'd' and 'c' down to start +
    // checked, which is 3, so the run "bcd" is found.
    while (start + c.length <= size) {
        std::size_t end = start + c.length;
        while (end > start + checked && c.member[bytes[end - 1]])
            --end;
        if (end == start + checked)
            return true;
        // The members found at the window's tail sit right after the new start, so the next window
        // does not look at them again.
        checked = start + c.length - end;
        start = end;
    }
    return false;
}

}  // namespace

void runFeedPortable(const RunTables& tables, const TextBatch& texts, std::size_t count,
                     std::vector<std::uint16_t>& found)
{
    found.assign(count, 0);
    for (std::size_t i = 0; i < count; ++i) {
        const std::string_view text = texts.text(i);
        for (std::size_t k = 0; k < tables.classes.size(); ++k) {
            if (holdsRun(text, tables.classes[k]))
                found[i] = static_cast<std::uint16_t>(found[i] | (1u << k));
        }
    }
}

RunFeed runFeedFor(ScanPath path)
{
    switch (path) {
    case ScanPath::Reference:
        return runFeedReference;
    case ScanPath::Portable:
        return runFeedPortable;
    case ScanPath::Avx2:
    case ScanPath::Avx512:
#if defined(__x86_64__) || defined(__i386__)
        // Avx512 has no loop of its own and uses the AVX2 one. Without AVX2 support, or off x86,
        // control falls through to the portable loop.
        if (scanPathSupported(ScanPath::Avx2))
            return runFeedAvx2;
#endif
        break;
    }
    return runFeedPortable;
}

}  // namespace detail

RunScan::RunScan(std::vector<RunClass> classes, ScanPath path) : feed_(detail::runFeedFor(path))
{
    // Each text's result is a std::uint16_t with one bit per class.
    if (classes.size() > 16)
        throw std::invalid_argument("more than sixteen classes of runs");
    for (const RunClass& c : classes) {
        if (c.length < 1 || c.length > 64)
            throw std::invalid_argument("a run of 1 to 64 characters");
        std::array<std::uint8_t, 16> low{};
        for (int b = 0; b < 256; ++b) {
            if (!c.member[static_cast<std::size_t>(b)])
                continue;
            // The AVX2 table keeps eight bits per low nibble, one for each high nibble from 0 to
            // 7, so only bytes below 128 fit.
            if (b >= 128)
                throw std::invalid_argument("a run class of ASCII characters");
            // Example: 'A' (0x41) sets bit 4 of low[1].
            low[static_cast<std::size_t>(b & 15)] = static_cast<std::uint8_t>(low[static_cast<std::size_t>(b & 15)] | (1u << (b >> 4)));
        }
        tables_.low.push_back(low);
    }
    tables_.classes = std::move(classes);
}

}  // namespace quarrow
