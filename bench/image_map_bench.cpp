// quarrow-image-map-bench IMAGE [RUNS]: the file-system walk alone, as
// --map-files runs it (sandboxed child, records read back, extent map built):
// its time (median of RUNS), the extents and paths it yields, the map's
// memory per extent, and the child's peak memory.
#include "fsmap/map_image.h"
#include "image/image_spec.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <sys/resource.h>
#include <vector>

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: quarrow-image-map-bench IMAGE [RUNS]\n");
        return 2;
    }
    const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 3;
    const quarrow::ImageSpec spec = quarrow::describeImage(argv[1]);
    std::vector<double> seconds;
    std::size_t extents = 0, bytes = 0;
    for (int i = 0; i < runs; ++i) {
        const auto start = std::chrono::steady_clock::now();
        const quarrow::ImageMap map = quarrow::mapImage(spec);
        seconds.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        extents = map.places.extentCount();
        bytes = map.places.memoryBytes();
        for (const std::string& note : map.notes)
            std::fprintf(stderr, "note: %s\n", note.c_str());
    }
    std::sort(seconds.begin(), seconds.end());
    rusage children{};
    getrusage(RUSAGE_CHILDREN, &children);
    const double median = seconds[seconds.size() / 2];
    std::printf("image            %s (%s)\n", argv[1], quarrow::imageFormatName(spec.format));
    std::printf("walk             %.3f s median of %d\n", median, runs);
    std::printf("map extents      %zu\n", extents);
    std::printf("map memory       %zu bytes, %.1f bytes per extent\n", bytes,
                extents ? static_cast<double>(bytes) / static_cast<double>(extents) : 0.0);
    std::printf("walk per extent  %.2f us\n", extents ? median * 1e6 / static_cast<double>(extents) : 0.0);
    std::printf("child peak RSS   %ld KiB\n", children.ru_maxrss);
    return 0;
}
