#pragma once
// --histogram with --map-files: besides each value's count, the files of the
// disk image its finds lie in, with the finds in each. A file is its path in
// its file system (the same path in two volumes is one entry); finds in no
// file (free space, file-system structures) count for the value only.

#include "base/file_place.h"
#include "find/find_histogram.h"
#include "find/find_sink.h"
#include "places/place_cursor.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace quarrow::cli {

class HistogramFiles final : public FindSink {
public:
    // Finds go on to `counts`; paths are views into `places`, which must
    // outlive this. Past `byteBudget`, new value-and-file pairs are not kept.
    HistogramFiles(FindHistogram& counts, const PlaceFinder& places,
                   std::size_t byteBudget = FindHistogram::kDefaultBudget)
        : counts_(counts), places_(places), budget_(byteBudget)
    {
    }

    void found(const PlacedFind& find) override;
    bool keepGoing(const ScanProgress& progress) override { return counts_.keepGoing(progress); }

    struct File {
        std::string_view path;
        std::uint64_t finds;
    };
    // The files holding the value's finds, most finds first, equal counts in
    // byte order of their paths.
    std::vector<File> files(FindKind kind, std::string_view value) const;

private:
    using FileCounts = std::unordered_map<std::string_view, std::uint64_t>;

    FindHistogram& counts_;
    PlaceCursor places_;
    std::size_t budget_;
    std::size_t used_ = 0;
    std::array<std::unordered_map<std::string, FileCounts>, kFindKindCount> values_;
};

}  // namespace quarrow::cli
