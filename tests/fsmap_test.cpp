// The map of a disk image's files: the walk's records read back (and
// refused when damaged), the extent map's layers and seams, strings cut where
// one file ends, and the walk's sandboxed child failing every way it can.
#include "cli/background_map.h"
#include "cli/place_column.h"
#include "cli/strings_printer.h"
#include "fsmap/extent_map.h"
#include "fsmap/map_image.h"
#include "fsmap/walk_records.h"
#include "places/placing_string_sink.h"
#include "strings/string_records.h"
#include "strings/strings_scan.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

namespace quarrow {
namespace {

// What a WalkWriter sends, caught from its pipe.
std::string written(const std::function<void(WalkWriter&)>& write)
{
    int fds[2];
    EXPECT_EQ(::pipe(fds), 0);
    {
        WalkWriter out(fds[1]);
        write(out);
    }
    ::close(fds[1]);
    std::string bytes;
    char buffer[4096];
    ssize_t got;
    while ((got = ::read(fds[0], buffer, sizeof buffer)) > 0)
        bytes.append(buffer, static_cast<std::size_t>(got));
    ::close(fds[0]);
    return bytes;
}

// One partition at 1 MiB with a live file in two fragments, slack, a deleted
// file, a small file inside a metadata file, and free space.
void sampleWalk(WalkWriter& out)
{
    out.extent(0, 512, 0, 0, FsState::Metadata, ExtentLayer::Table);
    out.volume(1, 1 << 20, 1 << 20, "Linux (0x83)");
    out.extent(1 << 20, 1 << 20, 0, 0, FsState::Unallocated, ExtentLayer::Blocks);
    const std::uint32_t live = out.path("/docs/live.txt");
    out.extent(1100000, 1000, 0, live, FsState::Allocated, ExtentLayer::FileRuns);
    out.extent(1101000, 24, 1000, live, FsState::Slack, ExtentLayer::FileRuns);
    out.extent(1200000, 4096, 1000, live, FsState::Allocated, ExtentLayer::FileRuns);
    const std::uint32_t gone = out.path("/gone.txt");
    out.extent(1300000, 4096, 0, gone, FsState::Deleted, ExtentLayer::FileRuns);
    out.extent(1302000, 100, 0, live, FsState::Allocated, ExtentLayer::FileRuns);  // over the deleted one
    const std::uint32_t mft = out.path("/$MFT");
    out.extent(1400000, 8192, 0, mft, FsState::Metadata, ExtentLayer::FileRuns);
    const std::uint32_t res = out.path("/res.txt");
    out.extent(1401000, 40, 0, res, FsState::Allocated, ExtentLayer::Resident);
    out.note("a note");
    out.volumeDone();
    out.end();
}

constexpr std::uint64_t kMedia = 4 << 20;

TEST(WalkRecordsTest, WhatTheWriterSendsIsReadBack)
{
    const WalkResult walk = readWalk(written(sampleWalk), kMedia);
    EXPECT_EQ(walk.fault, "");
    EXPECT_TRUE(walk.ended);
    ASSERT_EQ(walk.volumes.size(), 1u);
    EXPECT_EQ(walk.volumes[0].number, 1u);
    EXPECT_EQ(walk.volumes[0].start, 1u << 20);
    EXPECT_EQ(walk.volumes[0].description, "Linux (0x83)");
    EXPECT_EQ(walk.volumes[0].notes, std::vector<std::string>{"a note"});
    EXPECT_TRUE(walk.volumes[0].done);
    EXPECT_EQ(walk.paths, (std::vector<std::string>{"/docs/live.txt", "/gone.txt", "/$MFT", "/res.txt"}));
    ASSERT_EQ(walk.extents.size(), 9u);
    EXPECT_EQ(walk.extents[0].volume, WalkExtent::kNoVolume);
    EXPECT_EQ(walk.extents[2].path, 1u);
    EXPECT_EQ(walk.extents[2].volume, 0u);
}

TEST(WalkRecordsTest, DamagedRecordsStopTheReadingWithAReason)
{
    const std::string good = written(sampleWalk);
    struct Case {
        const char* name;
        std::function<void(WalkWriter&)> write;
        std::uint64_t media;
        const char* fault;
    };
    const Case cases[] = {
        {"volume past the end", [](WalkWriter& o) { o.volume(1, 0, kMedia + 1, ""); }, kMedia,
         "volume outside the image"},
        {"extent past the end", [](WalkWriter& o) { o.extent(kMedia - 1, 2, 0, 0, FsState::Unallocated,
                                                              ExtentLayer::Table); },
         kMedia, "extent outside the image"},
        {"extent outside its volume",
         [](WalkWriter& o) {
             o.volume(1, 4096, 4096, "");
             o.extent(0, 10, 0, 0, FsState::Unallocated, ExtentLayer::Blocks);
         },
         kMedia, "extent outside its volume"},
        {"empty extent", [](WalkWriter& o) { o.extent(0, 0, 0, 0, FsState::Unallocated, ExtentLayer::Table); },
         kMedia, "extent outside the image"},
        {"unknown path", [](WalkWriter& o) { o.extent(0, 10, 0, 3, FsState::Allocated, ExtentLayer::FileRuns); },
         kMedia, "extent names an unknown path"},
        {"path without slash", [](WalkWriter& o) { o.path("docs/a"); }, kMedia, "bad path"},
        {"bad state", [](WalkWriter& o) { o.extent(0, 10, 0, 0, static_cast<FsState>(9), ExtentLayer::Table); },
         kMedia, "bad extent state"},
        {"overflowing file offset",
         [](WalkWriter& o) { o.extent(0, 10, UINT64_MAX - 5, o.path("/a"), FsState::Allocated, ExtentLayer::FileRuns); },
         kMedia, "extent's file offset overflows"},
        {"volume in a volume",
         [](WalkWriter& o) {
             o.volume(1, 0, 10, "");
             o.volume(2, 0, 10, "");
         },
         kMedia, "a volume inside a volume"},
        {"end without start", [](WalkWriter& o) { o.volumeDone(); }, kMedia, "a volume's end without its start"},
        {"end inside a volume",
         [](WalkWriter& o) {
             o.volume(1, 0, 10, "");
             o.end();
         },
         kMedia, "the end inside a volume"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const WalkResult walk = readWalk(written(c.write), c.media);
        EXPECT_EQ(walk.fault, c.fault);
    }
    EXPECT_EQ(readWalk(good + "Q", kMedia).fault, "records after the end");
    EXPECT_EQ(readWalk("garbage!" + good, kMedia).fault, "no walk header");
    EXPECT_EQ(readWalk(good.substr(0, good.size() / 2), kMedia).fault, "cut extent record");
    EXPECT_EQ(readWalk("", kMedia).fault, "");
    // Cut anywhere, what came before the cut is kept, and nothing else.
    for (std::size_t cut = 0; cut <= good.size(); ++cut) {
        const WalkResult walk = readWalk(good.substr(0, cut), kMedia);
        EXPECT_EQ(walk.ended, cut == good.size());
        EXPECT_LE(walk.extents.size(), 9u);
    }
}

TEST(ExtentMapTest, FinerLayersAndLiveFilesWin)
{
    const ExtentMap map = ExtentMap::build(readWalk(written(sampleWalk), kMedia));
    struct Case {
        std::uint64_t offset;
        const char* path;
        std::uint64_t fileOffset;
        FsState state;
        std::optional<std::uint32_t> volume;
    };
    const Case cases[] = {
        {100, "", 0, FsState::Metadata, std::nullopt},             // the partition table
        {600, "", 0, FsState::Unknown, std::nullopt},              // between table and partition
        {1 << 20, "", 0, FsState::Unallocated, 1},                 // free space keeps its volume
        {1100000, "/docs/live.txt", 0, FsState::Allocated, 1},     //
        {1100999, "/docs/live.txt", 999, FsState::Allocated, 1},   //
        {1101010, "/docs/live.txt", 1010, FsState::Slack, 1},      // the tail of its last cluster
        {1200100, "/docs/live.txt", 1100, FsState::Allocated, 1},  // its second fragment
        {1300000, "/gone.txt", 0, FsState::Deleted, 1},            //
        {1302050, "/docs/live.txt", 50, FsState::Allocated, 1},    // a live file over a deleted one
        {1303000, "/gone.txt", 3000, FsState::Deleted, 1},         //
        {1400000, "/$MFT", 0, FsState::Metadata, 1},               //
        {1401010, "/res.txt", 10, FsState::Allocated, 1},          // resident inside the MFT
        {1401040, "/$MFT", 1040, FsState::Metadata, 1},            //
        {3 << 20, "", 0, FsState::Unknown, std::nullopt},          // past the partition
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.offset);
        const FilePlace place = map.placeOf(c.offset);
        EXPECT_EQ(place.path, c.path);
        EXPECT_EQ(place.fileOffset, c.fileOffset);
        EXPECT_EQ(place.state, c.state);
        EXPECT_EQ(place.volume, c.volume);
        if (c.volume) {
            EXPECT_EQ(place.volumeStart, 1u << 20);
        }
    }
    // A place ends where another file, state or volume begins.
    EXPECT_EQ(map.placeContinuesUntil(1100000), 1101000u);
    EXPECT_EQ(map.placeContinuesUntil(1401000), 1401040u);
    EXPECT_EQ(map.placeContinuesUntil(1 << 20), 1100000u);
}

// Random overlapping claims against a painter that picks each byte's owner
// on its own: the map must give every byte the same place, and a place must
// end exactly where the next byte's place stops continuing it.
TEST(ExtentMapTest, EveryByteGoesToItsBestClaim)
{
    constexpr std::uint64_t kSmallMedia = 160;
    const FsState states[] = {FsState::Allocated, FsState::Metadata, FsState::Slack, FsState::Deleted,
                              FsState::Unallocated};
    const auto rank = [](FsState state) {
        return state == FsState::Allocated ? 5 : state == FsState::Metadata ? 4 : state == FsState::Slack ? 3
               : state == FsState::Deleted ? 2 : 1;
    };
    std::srand(22);
    for (int trial = 0; trial < 300; ++trial) {
        SCOPED_TRACE(trial);
        WalkResult walk;
        walk.paths = {"/a", "/b", "/c"};
        walk.volumes.push_back({1, 20, 100, "", {}, true});
        const int count = 1 + std::rand() % 12;
        for (int i = 0; i < count; ++i) {
            WalkExtent e;
            e.start = 20 + static_cast<std::uint64_t>(std::rand() % 90);
            e.length = 1 + static_cast<std::uint64_t>(std::rand()) % (120 - e.start);
            e.fileOffset = static_cast<std::uint64_t>(std::rand() % 3) * 40;
            e.path = static_cast<std::uint32_t>(std::rand() % 4);
            e.state = states[std::rand() % 5];
            e.layer = static_cast<ExtentLayer>(std::rand() % 4);
            e.volume = 0;
            walk.extents.push_back(e);
        }
        const ExtentMap map = ExtentMap::build(walk);
        // The owner of a byte: finer layer, then the better state, then the
        // shorter extent, then the one sent first.
        const auto owner = [&](std::uint64_t at) -> const WalkExtent* {
            const WalkExtent* best = nullptr;
            for (const WalkExtent& e : walk.extents) {
                if (at < e.start || at >= e.start + e.length)
                    continue;
                if (!best || e.layer > best->layer ||
                    (e.layer == best->layer &&
                     (rank(e.state) > rank(best->state) ||
                      (rank(e.state) == rank(best->state) && e.length < best->length))))
                    best = &e;
            }
            return best;
        };
        std::vector<FilePlace> expected(kSmallMedia);
        for (std::uint64_t at = 0; at < kSmallMedia; ++at) {
            FilePlace& place = expected[at];
            if (at >= 20 && at < 120) {
                place.volume = 1;
                place.volumeStart = 20;
                place.state = FsState::Unknown;
            }
            if (const WalkExtent* e = owner(at)) {
                place.state = e->state;
                if (e->path != 0) {
                    place.path = walk.paths[e->path - 1];
                    place.fileOffset = e->fileOffset + (at - e->start);
                }
            }
        }
        for (std::uint64_t at = 0; at < kSmallMedia; ++at) {
            SCOPED_TRACE(at);
            const FilePlace got = map.placeOf(at);
            EXPECT_EQ(got.volume, expected[at].volume);
            EXPECT_EQ(got.path, expected[at].path);
            EXPECT_EQ(got.fileOffset, expected[at].fileOffset);
            EXPECT_EQ(got.state, expected[at].state);
            if (at >= 120)
                continue;  // past the last extent nothing continues
            std::uint64_t until = at + 1;
            while (until < 120 && expected[until].volume == expected[at].volume &&
                   expected[until].state == expected[at].state && expected[until].path == expected[at].path &&
                   (expected[at].path.empty() ||
                    expected[until].fileOffset == expected[at].fileOffset + (until - at)))
                ++until;
            EXPECT_EQ(map.placeContinuesUntil(at), until);
        }
    }
}

// A finder with a seam every `step` bytes: each stretch is its own file.
class StripedPlaces final : public PlaceFinder {
public:
    explicit StripedPlaces(std::uint64_t step) : step_(step) {}
    FilePlace placeOf(std::uint64_t offset) const override
    {
        FilePlace place;
        place.path = kPaths[(offset / step_) % 3];
        place.fileOffset = offset % step_;
        place.state = FsState::Allocated;
        return place;
    }
    std::uint64_t placeContinuesUntil(std::uint64_t offset) const override { return (offset / step_ + 1) * step_; }

private:
    static constexpr std::string_view kPaths[3] = {"/a", "/b", "/c"};
    std::uint64_t step_;
};

class Recorder final : public StringSink {
public:
    void found(const FoundString& s) override
    {
        text += std::to_string(s.offset) + ":" + std::string(s.text) + ":" +
                (s.place ? std::string(s.place->path) + "+" + std::to_string(s.place->fileOffset) : "-") +
                (s.continues ? "..." : "") + " ";
    }
    std::string text;
};

// The place columns and fields written for one string after another, whose
// file offset's digits are advanced where they stand, against the same
// written afresh: offsets that gain a digit, keep or change their last four,
// go back, jump far, and places without a file between.
TEST(PlaceColumnTest, RunningOffsetsAreWrittenAsAfresh)
{
    struct Drain final : ByteDrain {
        std::string bytes;
        void take(std::string_view b) override { bytes.append(b); }
    };
    const std::string pathA = "/a/b.txt", pathB = "/c";
    const std::uint64_t offsets[] = {0,     5,     999,   1000,  1001,  4095,  4096,   4097,      9999,
                                     10000, 10003, 19999, 20000, 65535, 65536, 123456, 123400,    123456789,
                                     7,     4095,  1000,  999,   65536, 65537, 1,      UINT64_MAX};
    for (const OffsetRadix radix : {OffsetRadix::Decimal, OffsetRadix::Hex, OffsetRadix::Octal}) {
        Drain drain;
        std::string expected, csv, expectedCsv, json, expectedJson;
        {
            BufferedWriter out(drain, 64);
            cli::PlaceColumn column(radix);
            cli::RecordPlaceFields csvFields(cli::RecordPlaceFields::Format::Csv);
            cli::RecordPlaceFields jsonFields(cli::RecordPlaceFields::Format::Json);
            int k = 0;
            for (const std::uint64_t offset : offsets) {
                FilePlace place;
                place.volume = 1;
                place.volumeStart = 2048;
                place.state = FsState::Allocated;
                // Mostly one file; now and then another, or none.
                place.path = ++k % 7 == 0 ? std::string_view(pathB) : std::string_view(pathA);
                if (k % 11 == 0) {
                    place.path = {};
                    place.state = FsState::Unallocated;
                }
                place.fileOffset = offset;
                column.write(out, place);
                cli::appendPlaceColumn(expected, place, radix);
                csvFields.append(csv, place);
                appendCsvPlace(expectedCsv, place);
                jsonFields.append(json, place);
                appendJsonPlace(expectedJson, place);
            }
            out.flush();
        }
        EXPECT_EQ(drain.bytes, expected);
        EXPECT_EQ(csv, expectedCsv);
        EXPECT_EQ(json, expectedJson);
    }
}

TEST(PlacingStringSinkTest, StringsAreCutWhereTheirFileEnds)
{
    struct Case {
        const char* name;
        FoundString string;
        int minLength;
        const char* expected;
    };
    const Case cases[] = {
        {"inside one file", {100, StringEncoding::Single, "abcdef"}, 4, "100:abcdef:/b+36 "},
        {"across a seam", {60, StringEncoding::Single, "abcdefgh"}, 4, "60:abcd:/a+60 64:efgh:/b+0 "},
        {"a short piece is dropped", {62, StringEncoding::Single, "abcdefgh"}, 4, "64:cdefgh:/b+0 "},
        {"both pieces short", {62, StringEncoding::Single, "abcde"}, 4, ""},
        {"across two seams", {60, StringEncoding::Single, std::string_view("0123456789012345678901234567890123456789"
                                                                           "0123456789012345678901234567890")},
         3, "60:0123:/a+60 64:4567890123456789012345678901234567890123456789012345678901234567:/b+0 "
            "128:890:/c+0 "},
        {"UTF-16 on an even seam", {60, StringEncoding::Utf16Le, "abcdef"}, 2, "60:ab:/a+60 64:cdef:/b+0 "},
        {"UTF-16 with a character cut in two", {61, StringEncoding::Utf16Le, "abcdef"}, 1, "61:a:/a+61 65:cdef:/b+1 "},
        {"a piece that goes on is kept", {62, StringEncoding::Single, "abcdefgh", true}, 4, "64:cdefgh:/b+0... "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Recorder recorder;
        StripedPlaces places(64);
        PlacingStringSink sink(recorder, places, c.minLength);
        sink.found(c.string);
        EXPECT_EQ(recorder.text, c.expected);
    }
    // The rest of a long run that began before a seam is not dropped for
    // being short: its run is longer.
    Recorder recorder;
    StripedPlaces places(64);
    PlacingStringSink sink(recorder, places, 4);
    sink.found({10, StringEncoding::Single, "abcdefghij", true});
    sink.found({20, StringEncoding::Single, "kl"});
    EXPECT_EQ(recorder.text, "10:abcdefghij:/a+10... 20:kl:/a+20 ");
}

TEST(PlacingStringSinkTest, InflatedStringsArePlacedAtTheirStreamAndNotCut)
{
    Recorder recorder;
    StripedPlaces places(64);
    PlacingStringSink sink(recorder, places, 4);
    FoundString s{60, StringEncoding::Single, "abcdefgh"};
    s.origin = Origin{60, "gzip", 500};
    sink.found(s);
    EXPECT_EQ(recorder.text, "60:abcdefgh:/a+60 ");
}

// A printer that places strings itself lays each line or record out in one
// pass in the output's buffer: the same bytes as the printer given placed
// strings writes piece by piece, with a buffer roomy, nearly full at times, or
// smaller than a line; text with and without offsets and a file's prefix, CSV
// and JSON with and without the file's path field; runs in pieces, strings
// cut at seams, wide strings and places in one stretch after another.
TEST(PlacedOutputTest, OnePassLinesMatchLinesWrittenInPieces)
{
    struct Drain final : ByteDrain {
        std::string bytes;
        void take(std::string_view b) override { bytes.append(b); }
    };
    const FoundString strings[] = {
        {3, StringEncoding::Single, "abcd"},
        {10, StringEncoding::Single, "a string longer than thirty-two bytes"},
        {50, StringEncoding::Single, "crossing into /b"},
        {70, StringEncoding::Single, "a run in pieces ", true},
        {86, StringEncoding::Single, "that ends in /c", true},
        {130, StringEncoding::Single, "ok"},
        {140, StringEncoding::Utf16Le, "wide"},
        {200, StringEncoding::Single, "0123456789abcdefghijklmnopqrstuvwxyz0123456789"},
        {100000, StringEncoding::Single, "far on"},
    };
    struct Style {
        const char* name;
        cli::StringsFormat format;
        std::optional<OffsetRadix> radix;
        std::string separator;
        std::string prefix;
        std::optional<std::string> pathField;
    };
    const Style styles[] = {
        {"plain", cli::StringsFormat::Text, std::nullopt, "\n", "", std::nullopt},
        {"hex offsets, NUL ends", cli::StringsFormat::Text, OffsetRadix::Hex, std::string(1, '\0'), "", std::nullopt},
        {"decimal offsets and a file's prefix", cli::StringsFormat::Text, OffsetRadix::Decimal, "\n", "disk.img: ",
         std::nullopt},
        {"CSV", cli::StringsFormat::Csv, std::nullopt, "\n", "", std::nullopt},
        {"CSV with the file's path", cli::StringsFormat::Csv, std::nullopt, "\n", "", "disk.img"},
        {"JSON with the file's path", cli::StringsFormat::Json, std::nullopt, "\n", "", "disk.img"},
    };
    StripedPlaces places(64);
    for (const Style& style : styles) {
        cli::TextStyle text;
        text.radix = style.radix;
        text.separator = style.separator;
        RecordFields fields;
        fields.places = true;
        const auto print = [&](BufferedWriter& out, const std::function<void(cli::StringsPrinter&)>& feed) {
            cli::StringsPrinter printer(out, style.format, text, fields);
            printer.setFile(style.prefix, style.pathField);
            feed(printer);
            out.flush();
        };
        Drain expected;
        {
            BufferedWriter out(expected);
            print(out, [&](cli::StringsPrinter& printer) {
                PlacingStringSink placing(printer, places, 4);
                for (const FoundString& string : strings)
                    placing.found(string);
            });
        }
        for (const std::size_t bufferSize : {std::size_t{1} << 20, std::size_t{40}, std::size_t{7}}) {
            SCOPED_TRACE(std::string(style.name) + ", buffer " + std::to_string(bufferSize));
            Drain drain;
            {
                BufferedWriter out(drain, bufferSize);
                print(out, [&](cli::StringsPrinter& printer) {
                    printer.placeIn(places, 4);
                    for (const FoundString& string : strings)
                        printer.found(string);
                });
            }
            EXPECT_EQ(drain.bytes, expected.bytes);
        }
    }
}

// ---- the walk's child failing

class MapImageTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // ctest runs the cases side by side: one image per process.
        path_ = ::testing::TempDir() + "fsmap_test_image." + std::to_string(::getpid()) + ".bin";
        std::ofstream out(path_, std::ios::binary | std::ios::trunc);
        out << std::string(8192, '\1') << "text in the image" << std::string(8192, '\1');
    }
    void TearDown() override { std::filesystem::remove(path_); }

    ImageMap map(std::function<void(ImageReader&, WalkWriter&)> walk, std::chrono::milliseconds time = std::chrono::seconds(20))
    {
        MapSettings settings;
        settings.walk = std::move(walk);
        settings.limits = SandboxLimits{};
        settings.limits->time = time;
        settings.limits->memoryBytes = std::uint64_t{1} << 30;
        settings.limits->outputBytes = 1 << 20;
        return mapImage({ImageFormat::Raw, {path_}}, settings);
    }

    // The scan over the image still finishes, its strings in volume 1 but in
    // no file.
    void expectScanUnmapped(const ImageMap& image)
    {
        Recorder recorder;
        PlacingStringSink sink(recorder, image.places, 4);
        std::ifstream in(path_, std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_EQ(scanStrings(bytes, StringsOptions{}, sink), StringsEnd::EndOfInput);
        EXPECT_EQ(recorder.text, "8192:text:+0 8204:image:+0 ");
    }

    static void startVolume(ImageReader& image, WalkWriter& out)
    {
        out.volume(1, 0, image.size(), "Linux (0x83)");
        out.extent(0, 100, 0, out.path("/early.txt"), FsState::Allocated, ExtentLayer::FileRuns);
        out.flush();
    }

    std::string path_;
};

TEST_F(MapImageTest, AWalkThatFinishesMapsTheImage)
{
    const ImageMap image = map([](ImageReader& reader, WalkWriter& out) {
        out.volume(1, 0, reader.size(), "");
        out.extent(8192, 100, 7, out.path("/text.txt"), FsState::Allocated, ExtentLayer::FileRuns);
        out.volumeDone();
        out.end();
    });
    EXPECT_TRUE(image.notes.empty());
    EXPECT_EQ(image.places.placeOf(8200).path, "/text.txt");
    EXPECT_EQ(image.places.placeOf(8200).fileOffset, 15u);
}

// The walk beside the scan: strings found before the map wait, past a
// budget the scan waits for the map, and every string comes out placed and in
// order, after the map's notes.
TEST_F(MapImageTest, StringsFoundBeforeTheMapWaitForIt)
{
    MapSettings settings;
    settings.walk = [](ImageReader& reader, WalkWriter& out) {
        // A slow walk (its filter allows no sleeping).
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(300);
        while (std::chrono::steady_clock::now() < until) {
        }
        out.volume(1, 0, reader.size(), "");
        out.extent(8192, 100, 0, out.path("/text.txt"), FsState::Allocated, ExtentLayer::FileRuns);
        out.note("walked");
        out.volumeDone();
        out.end();
    };
    std::ifstream in(path_, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    for (const std::size_t budget : {std::size_t{0}, std::size_t{40}, cli::HoldingStringSink::kDefaultBudget}) {
        SCOPED_TRACE(budget);
        cli::BackgroundMap background({ImageFormat::Raw, {path_}}, settings);
        Recorder recorder;
        std::string seenWhenMapped = "never";
        cli::HoldingStringSink sink(
            background, recorder, 4,
            [&](const ImageMap& map) {
                ASSERT_EQ(map.notes.size(), 1u) << map.notes[0];
                seenWhenMapped = recorder.text;
            },
            budget);
        EXPECT_EQ(scanStrings(bytes, StringsOptions{}, sink), StringsEnd::EndOfInput);
        sink.finish();
        EXPECT_EQ(seenWhenMapped, "");
        EXPECT_EQ(recorder.text, "8192:text:/text.txt+0 8204:image:/text.txt+12 ");
    }
    // The same with the printer as the scan's sink, handing the strings to
    // the hold while it holds and placing them itself once the map is there.
    struct Drain final : ByteDrain {
        std::string bytes;
        void take(std::string_view b) override { bytes.append(b); }
    };
    for (const std::size_t budget : {std::size_t{0}, std::size_t{40}, cli::HoldingStringSink::kDefaultBudget}) {
        SCOPED_TRACE(budget);
        cli::BackgroundMap background({ImageFormat::Raw, {path_}}, settings);
        Drain drain;
        BufferedWriter out(drain);
        cli::StringsPrinter printer(out, cli::StringsFormat::Text, {});
        {
            cli::HoldingStringSink holding(background, printer, 4, [](const ImageMap&) {}, budget);
            EXPECT_EQ(scanStrings(bytes, StringsOptions{}, printer), StringsEnd::EndOfInput);
            holding.finish();
        }
        out.flush();
        EXPECT_EQ(drain.bytes, "1@0 allocated 0 /text.txt\ttext\n1@0 allocated 12 /text.txt\timage\n");
    }
}

TEST_F(MapImageTest, ACrashLeavesTheVolumeUnmappedWithANote)
{
    const ImageMap image = map([](ImageReader& reader, WalkWriter& out) {
        startVolume(reader, out);
        std::abort();
    });
    ASSERT_EQ(image.notes.size(), 1u);
    EXPECT_EQ(image.notes[0], "volume 1 (at byte 0, Linux (0x83)): the file-system walk crashed (Aborted); "
                              "its strings are not mapped to files");
    EXPECT_EQ(image.places.placeOf(10).path, "");
    expectScanUnmapped(image);
    // A wild write, however the build reports it.
    const ImageMap wild = map([](ImageReader& reader, WalkWriter& out) {
        startVolume(reader, out);
        *static_cast<volatile int*>(nullptr) = 1;
    });
    ASSERT_EQ(wild.notes.size(), 1u);
    EXPECT_EQ(wild.notes[0].rfind("volume 1 (at byte 0, Linux (0x83)): the file-system walk ", 0), 0u);
    EXPECT_TRUE(wild.notes[0].ends_with("; its strings are not mapped to files"));
    expectScanUnmapped(wild);
}

TEST_F(MapImageTest, AHangIsCutAtTheTimeLimit)
{
    const ImageMap image = map(
        [](ImageReader& reader, WalkWriter& out) {
            startVolume(reader, out);
            for (;;)
                asm volatile("" ::: "memory");
        },
        // Long enough for the child to report its volume on a loaded machine.
        std::chrono::seconds(2));
    ASSERT_EQ(image.notes.size(), 1u);
    EXPECT_EQ(image.notes[0],
              "volume 1 (at byte 0, Linux (0x83)): the file-system walk took too long; its strings are not mapped to files");
    expectScanUnmapped(image);
}

TEST_F(MapImageTest, CancelStopsAHangingWalk)
{
    MapSettings settings;
    settings.walk = [](ImageReader& reader, WalkWriter& out) {
        startVolume(reader, out);
        for (;;)
            asm volatile("" ::: "memory");
    };
    int asked = 0;
    settings.keepGoing = [&asked] { return ++asked < 3; };
    // (Had it not stopped, the minute's limit would end it as timed out.)
    const ImageMap image = mapImage({ImageFormat::Raw, {path_}}, settings);
    EXPECT_TRUE(image.cancelled);
    EXPECT_TRUE(image.notes.empty());
}

TEST_F(MapImageTest, GarbageIsRefused)
{
    const ImageMap image = map([](ImageReader& reader, WalkWriter& out) {
        startVolume(reader, out);
        out.path("no slash");
        out.end();
    });
    ASSERT_EQ(image.notes.size(), 1u);
    EXPECT_EQ(image.notes[0], "volume 1 (at byte 0, Linux (0x83)): the file-system walk sent damaged records (bad path); "
                              "its strings are not mapped to files");
    expectScanUnmapped(image);
}

TEST_F(MapImageTest, TheFilterRefusesOpeningFilesAndSockets)
{
    for (const auto& forbidden : std::vector<std::function<void()>>{
             [] { ::open("/etc/hostname", O_RDONLY); },
             [] { ::open("/tmp/quarrow-walk-made-this", O_WRONLY | O_CREAT, 0600); },
             [] { ::socket(AF_INET, SOCK_STREAM, 0); },
         }) {
        const ImageMap image = map([&forbidden](ImageReader& reader, WalkWriter& out) {
            startVolume(reader, out);
            forbidden();
            out.volumeDone();
            out.end();
        });
        ASSERT_EQ(image.notes.size(), 1u);
        EXPECT_EQ(image.notes[0], "volume 1 (at byte 0, Linux (0x83)): the file-system walk crashed (a forbidden "
                                  "system call); its strings are not mapped to files");
    }
    EXPECT_FALSE(std::filesystem::exists("/tmp/quarrow-walk-made-this"));
}

TEST_F(MapImageTest, AFloodIsCutAtTheOutputLimit)
{
    const ImageMap image = map([](ImageReader& reader, WalkWriter& out) {
        startVolume(reader, out);
        for (;;)
            out.note(std::string(60000, 'x'));
    });
    ASSERT_EQ(image.notes.size(), 1u);
    EXPECT_EQ(image.notes[0],
              "volume 1 (at byte 0, Linux (0x83)): the file-system walk sent too much; its strings are not mapped to files");
}

TEST_F(MapImageTest, AWalkBeyondItsMemoryEnds)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the address sanitizer cannot run under an address-space limit";
#endif
    const ImageMap image = map([](ImageReader& reader, WalkWriter& out) {
        startVolume(reader, out);
        std::vector<char> hog(std::size_t{2} << 30, 'x');
        out.note(std::string(1, hog[12345]));
        out.volumeDone();
        out.end();
    });
    ASSERT_EQ(image.notes.size(), 1u);
    EXPECT_NE(image.notes[0].find("volume 1 (at byte 0, Linux (0x83)): the file-system walk crashed"), std::string::npos)
        << image.notes[0];
}

TEST_F(MapImageTest, AFailureBetweenVolumesKeepsTheFinishedOnes)
{
    const ImageMap image = map([](ImageReader& reader, WalkWriter& out) {
        out.volume(1, 0, 8192, "");
        out.extent(0, 100, 0, out.path("/kept.txt"), FsState::Allocated, ExtentLayer::FileRuns);
        out.volumeDone();
        out.flush();
        (void)reader;
        std::abort();
    });
    ASSERT_EQ(image.notes.size(), 1u);
    EXPECT_EQ(image.notes[0], "the file-system walk crashed (Aborted) after volume 1 (at byte 0); strings past it are "
                              "not mapped to files");
    EXPECT_EQ(image.places.placeOf(50).path, "/kept.txt");
}

}  // namespace
}  // namespace quarrow
