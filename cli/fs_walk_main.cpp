// quarrow-fs-walk FORMAT FILE...: the file-system walk of quarrow-scan
// --map-files, run by it as a child with its limits set. Opens the image
// (FORMAT raw for one raw file or pieces laid end to end, ewf for EWF segment
// files), puts itself under the seccomp filter, walks it with The Sleuth Kit
// and writes the records to standard output. Not meant to be run by hand.
#include "fsmap/sandbox.h"
#include "fsmap/walk_records.h"
#include "fswalk/tsk_walk.h"
#include "image/image_reader.h"

#include <string_view>
#include <unistd.h>

int main(int argc, char** argv)
{
    using namespace quarrow;
    if (argc < 3)
        return 2;
    const std::string_view format = argv[1];
    ImageSpec spec;
    spec.format = format == "ewf" ? ImageFormat::Ewf : argc > 3 ? ImageFormat::SplitRaw : ImageFormat::Raw;
    for (int i = 2; i < argc; ++i)
        spec.segments.emplace_back(argv[i]);
    std::unique_ptr<ImageReader> image;
    try {
        image = openImage(spec);
    } catch (...) {
        return 3;
    }
    if (!enterSandbox(STDOUT_FILENO))
        return 4;
    {
        WalkWriter out(STDOUT_FILENO);
        walkWithTsk(*image, out);
        out.flush();
    }
    // Nothing after the walk: closing the libraries down could ask for calls
    // the filter refuses.
    ::_exit(0);
}
