// The strings window's core over a disk image mapped to its files: the run
// with the mapping, the memory the store holds per string (the place is
// looked up from the image's extent map, never stored per string), and the
// sort by File and State and the filter on them, against the same work on
// the Text column.
//   quarrow-strings-places-bench IMAGE
#include "core/strings_core.h"
#include "core/strings_view.h"

#include <chrono>
#include <cstdio>
#include <string>

using namespace quarrow;
using namespace quarrow::core;

namespace {

double seconds(const std::chrono::steady_clock::time_point& since)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

void timeView(const StringsCore& strings, const char* what, StringsSort sort, StringsFilter filter)
{
    const auto start = std::chrono::steady_clock::now();
    RunControl control;
    const std::optional<StringsView> view = strings.viewJob(sort, std::move(filter)).run(control);
    std::printf("%-26s %8.3f s  %zu shown\n", what, seconds(start), view ? view->size() : 0);
}

}  // namespace

int main(int argc, char* argv[])
{
    if (argc != 2) {
        std::fputs("usage: quarrow-strings-places-bench IMAGE\n", stderr);
        return 2;
    }
    for (const bool map : {false, true}) {
        StringsCore strings;
        StringsRunSettings settings;
        settings.options.minLength = 6;
        settings.mapFiles = map;
        RunControl control;
        const auto start = std::chrono::steady_clock::now();
        strings.run(argv[1], settings, control);
        const double run = seconds(start);
        strings.showAll();
        const StringStore& store = strings.store();
        std::printf("%s: %zu strings, run %.2f s, store %.1f bytes a string (texts included)\n",
                    map ? "mapped" : "unmapped", store.count(), run,
                    store.count() ? static_cast<double>(store.bytesHeld()) / static_cast<double>(store.count()) : 0.0);
        if (!map)
            continue;
        timeView(strings, "sort by Text", {kTextColumn, false}, {});
        timeView(strings, "sort by File", {kFileColumn, false}, {});
        timeView(strings, "sort by State", {kStateColumn, false}, {});
        StringsFilter text;
        text.text = "lib";
        timeView(strings, "filter text 'lib'", {}, text);
        StringsFilter file;
        file.file = "/dir001/";
        timeView(strings, "filter file '/dir001/'", {}, file);
        StringsFilter state;
        state.state = FsState::Unallocated;
        timeView(strings, "filter state unallocated", {}, state);
    }
    return 0;
}
