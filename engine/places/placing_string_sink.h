#pragma once
// Sits between a strings scan and its sink when a disk image is mapped to its
// files: each string goes on with its place, cut where its bytes pass into
// another file (see StringPlacer).

#include "base/file_place.h"
#include "places/string_placer.h"
#include "strings/found_string.h"

namespace quarrow {

class PlacingStringSink final : public StringSink {
public:
    PlacingStringSink(StringSink& inner, const PlaceFinder& places, int minLength)
        : inner_(inner), placer_(places, minLength)
    {
    }

    void found(const FoundString& string) override;
    bool keepGoing(const ScanProgress& progress) override { return inner_.keepGoing(progress); }

private:
    StringSink& inner_;
    StringPlacer placer_;
};

}  // namespace quarrow
