// Disk images mapped to their files, end to end through quarrow-scan: images
// of each file system and partition table, built by
// tests/disk_images/make_images.sh with the system's tools before these tests
// run; every marker planted in them must come back with its file, its exact
// offset in that file and its state.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

const std::filesystem::path kImages = QUARROW_DISK_IMAGES;

struct ScanRun {
    int status = -1;
    std::string out;
    std::string err;
};

std::string quoted(const std::string& text)
{
    std::string q = "'";
    for (char c : text)
        q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

// `environment`: assignments put before the command, such as a page size.
ScanRun scan(const std::vector<std::string>& args, const std::string& environment = "")
{
    // ctest runs the cases of this file side by side: one file per process.
    const std::string errPath =
        ::testing::TempDir() + "disk_images_err." + std::to_string(::getpid()) + ".txt";
    std::string command = environment + " " + quoted(std::string(QUARROW_BIN_DIR) + "/quarrow-scan");
    for (const std::string& arg : args)
        command.append(" ").append(quoted(arg));
    command.append(" 2>").append(quoted(errPath));
    ScanRun run;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe)
        return run;
    std::array<char, 65536> buffer;
    std::size_t got;
    while ((got = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0)
        run.out.append(buffer.data(), got);
    const int status = ::pclose(pipe);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    std::ifstream err(errPath, std::ios::binary);
    std::ostringstream text;
    text << err.rdbuf();
    run.err = text.str();
    std::remove(errPath.c_str());
    return run;
}

// One CSV record of `--strings --format=csv --map-files`: offset, encoding,
// length, text, [inflated_offset, container,] volume, volume_start, fs_path,
// fs_offset, fs_state.
using Record = std::vector<std::string>;

std::vector<Record> readCsv(const std::string& text)
{
    std::vector<Record> records;
    Record record;
    std::string field;
    bool quoted = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (quoted) {
            if (c == '"' && i + 1 < text.size() && text[i + 1] == '"') {
                field += '"';
                ++i;
            } else if (c == '"') {
                quoted = false;
            } else {
                field += c;
            }
        } else if (c == '"') {
            quoted = true;
        } else if (c == ',') {
            record.push_back(field);
            field.clear();
        } else if (c == '\r') {
        } else if (c == '\n') {
            record.push_back(field);
            records.push_back(record);
            record.clear();
            field.clear();
        } else {
            field += c;
        }
    }
    return records;
}

// The records of one image, scanned once and kept for every case.
const std::vector<Record>& recordsOf(const std::string& image, const std::vector<std::string>& extra = {})
{
    static std::map<std::string, std::vector<Record>> scanned;
    std::string key = image;
    for (const std::string& e : extra)
        key += " " + e;
    auto found = scanned.find(key);
    if (found != scanned.end())
        return found->second;
    std::vector<std::string> args{"--strings", "--map-files", "--format=csv", "-n", "7", "-e", "all"};
    args.insert(args.end(), extra.begin(), extra.end());
    args.push_back((kImages / image).string());
    const ScanRun run = scan(args);
    EXPECT_EQ(run.status, 0) << key << ": " << run.err;
    return scanned[key] = readCsv(run.out);
}

struct Expected {
    const char* image;
    const char* marker;
    const char* volume;       // "" for none
    const char* volumeStart;  // "" for none
    const char* path;         // "" for none
    const char* fsOffset;     // "" for none
    std::set<std::string> states;
};

// A deleted file keeps its name where its directory entry does (FAT writes
// _ over the first letter). ext4 1@1048576 and FAT16 2@6291456 in the GPT disk; NTFS 1@1048576, FAT12
// 2@11534336 and FAT16 3@16777216 in the MBR disk (the last two logical
// partitions of an extended one).
const std::set<std::string> kLive{"allocated"}, kSlack{"slack"}, kGone{"deleted", "unallocated"},
    kFree{"unallocated"};
const Expected kCases[] = {
    // ext4: live, UTF-16, in two fragments far apart, slack, deleted.
    {"ext4.img", "MKEXTLIVE", "0", "0", "/docs/live.txt", "700", kLive},
    {"ext4.img", "MKWIDEMARK", "0", "0", "/docs/wide.txt", "50", kLive},
    {"ext4.img", "MKEXTFRAGA", "0", "0", "/frag.bin", "100", kLive},
    {"ext4.img", "MKEXTFRAGB", "0", "0", "/frag.bin", "190000", kLive},
    {"ext4.img", "MKEXTSLACK", "0", "0", "/docs/live.txt", "900", kSlack},
    {"ext4.img", "MKEXTGONE", "0", "0", "/gone.txt", "10", kGone},
    // FAT12, 16, 32: live, a string cut where one file's cluster meets the
    // next file's, fragments, slack, deleted.
    {"fat12.img", "MKFATALIVE", "0", "0", "/docs/live.txt", "5", kLive},
    {"fat12.img", "MKFATAXONE", "0", "0", "/cross-a.bin", "4086", kLive},
    {"fat12.img", "MKFATAXTWO", "0", "0", "/cross-b.bin", "0", kLive},
    {"fat12.img", "MKFATAFRAGA", "0", "0", "/frag.bin", "3", kLive},
    {"fat12.img", "MKFATAFRAGB", "0", "0", "/frag.bin", "12295", kLive},
    {"fat12.img", "MKFATASLACK", "0", "0", "/tiny.txt", "3996", kSlack},
    {"fat12.img", "MKFATADEL", "0", "0", "/_el.txt", "8", kGone},
    {"fat16.img", "MKFATBLIVE", "0", "0", "/docs/live.txt", "5", kLive},
    {"fat16.img", "MKFATBXONE", "0", "0", "/cross-a.bin", "4086", kLive},
    {"fat16.img", "MKFATBXTWO", "0", "0", "/cross-b.bin", "0", kLive},
    {"fat16.img", "MKFATBFRAGB", "0", "0", "/frag.bin", "12295", kLive},
    {"fat16.img", "MKFATBSLACK", "0", "0", "/tiny.txt", "3996", kSlack},
    {"fat32.img", "MKFATCLIVE", "0", "0", "/docs/live.txt", "5", kLive},
    {"fat32.img", "MKFATCXONE", "0", "0", "/cross-a.bin", "502", kLive},
    {"fat32.img", "MKFATCXTWO", "0", "0", "/cross-b.bin", "0", kLive},
    {"fat32.img", "MKFATCFRAGA", "0", "0", "/frag.bin", "3", kLive},
    {"fat32.img", "MKFATCFRAGB", "0", "0", "/frag.bin", "1543", kLive},
    {"fat32.img", "MKFATCDEL", "0", "0", "/_el.txt", "8", kGone},
    // NTFS: a file inside its MFT record, and one in its own clusters.
    {"ntfs.img", "MKNTFSRES", "0", "0", "/res.txt", "6", kLive},
    {"ntfs.img", "MKNTFSBIG", "0", "0", "/big.bin", "6000", kLive},
    {"iso.img", "MKISOLIVE", "0", "0", "/DOCS/LIVE.TXT", "3000", kLive},
    {"exfat.img", "MKEXFATFREE", "0", "0", "", "", kFree},
    // Partition tables.
    {"gpt.img", "MKEXTLIVE", "1", "1048576", "/docs/live.txt", "700", kLive},
    {"gpt.img", "MKEXTFRAGB", "1", "1048576", "/frag.bin", "190000", kLive},
    {"gpt.img", "MKFATBXTWO", "2", "6291456", "/cross-b.bin", "0", kLive},
    {"mbr.img", "MKNTFSRES", "1", "1048576", "/res.txt", "6", kLive},
    {"mbr.img", "MKFATAFRAGB", "2", "11534336", "/frag.bin", "12295", kLive},
    {"mbr.img", "MKFATBSLACK", "3", "16777216", "/tiny.txt", "3996", kSlack},
    // The MBR disk as an E01 in three segments: the same places.
    {"mbr.E01", "MKNTFSRES", "1", "1048576", "/res.txt", "6", kLive},
    {"mbr.E01", "MKNTFSBIG", "1", "1048576", "/big.bin", "6000", kLive},
    {"mbr.E01", "MKFATALIVE", "2", "11534336", "/docs/live.txt", "5", kLive},
    {"mbr.E01", "MKFATBFRAGA", "3", "16777216", "/frag.bin", "3", kLive},
};

TEST(DiskImagesTest, EveryMarkerNamesItsFileOffsetAndState)
{
    for (const Expected& e : kCases) {
        SCOPED_TRACE(std::string(e.image) + " " + e.marker);
        const std::vector<Record>& records = recordsOf(e.image);
        const Record* hit = nullptr;
        for (const Record& r : records) {
            if (r.size() == 9 && r[3] == e.marker) {
                EXPECT_EQ(hit, nullptr) << "found twice";
                hit = &r;
            }
        }
        ASSERT_NE(hit, nullptr) << "not found";
        EXPECT_EQ((*hit)[4], e.volume);
        EXPECT_EQ((*hit)[5], e.volumeStart);
        EXPECT_EQ((*hit)[6], e.path);
        EXPECT_EQ((*hit)[7], e.fsOffset);
        EXPECT_TRUE(e.states.count((*hit)[8])) << (*hit)[8];
    }
}

TEST(DiskImagesTest, SplitRawImageReadsAsOneWithImage)
{
    const ScanRun whole = scan({"--strings", "--map-files", "--format=csv", (kImages / "gpt.img").string()});
    const ScanRun split =
        scan({"--image", "--strings", "--map-files", "--format=csv", (kImages / "gpt.img.001").string()});
    EXPECT_EQ(split.status, 0) << split.err;
    EXPECT_EQ(split.out, whole.out);
    EXPECT_GT(whole.out.size(), 1000u);
    // Without --image the first piece is only itself.
    const ScanRun piece = scan({"--strings", (kImages / "gpt.img.001").string()});
    EXPECT_LT(piece.out.size(), whole.out.size());
}

TEST(DiskImagesTest, EwfImageReadsAsItsMedia)
{
    // The rows and strings of the E01's media are the raw disk's, with and
    // without --map-files (which reads an EWF image as one by itself).
    const std::string e01 = (kImages / "mbr.E01").string(), raw = (kImages / "mbr.img").string();
    EXPECT_EQ(scan({"--image", "-t", "x", e01}).out, scan({"-t", "x", raw}).out);
    EXPECT_EQ(scan({"--strings", "--map-files", "-t", "x", e01}).out,
              scan({"--strings", "--map-files", "-t", "x", raw}).out);
    // Without either, the E01 file is scanned as the file it is.
    EXPECT_NE(scan({"--strings", e01}).out, scan({"--strings", raw}).out);
}

TEST(DiskImagesTest, StringCrossingIntoTheNextFilesClusterIsCut)
{
    const ScanRun joined = scan({"--strings", "-n", "7", (kImages / "fat12.img").string()});
    EXPECT_NE(joined.out.find("MKFATAXONEMKFATAXTWO\n"), std::string::npos);
    for (const Record& r : recordsOf("fat12.img"))
        EXPECT_EQ(r[3].find("XONEMK"), std::string::npos) << r[3];
    // Runs of single bytes of every value, and GNU's UTF-8 runs, hold one
    // file byte a text byte too: cut at the same seam.
    for (const std::vector<std::string>& extra : {std::vector<std::string>{"-e", "S"}, {"-e", "s", "-U", "d"}}) {
        SCOPED_TRACE(extra.back());
        std::set<std::string> pieces;
        for (const Record& r : recordsOf("fat12.img", extra)) {
            EXPECT_EQ(r[3].find("XONEMK"), std::string::npos) << r[3];
            if (r.size() == 9 && r[3].starts_with("MKFATAX"))
                pieces.insert(r[3] + " " + r[6] + " " + r[7]);
        }
        EXPECT_EQ(pieces, (std::set<std::string>{"MKFATAXONE /cross-a.bin 4086", "MKFATAXTWO /cross-b.bin 0"}));
    }
}

// A plain image read in pages on two threads places and cuts its strings as
// one scan does, wherever a page's edge falls: pages whose first edge lies
// inside the fat12 image's string that runs from one file's cluster into the
// next (before its seam and after it), and the ext4 image's file in two
// fragments far apart. (JSON records are made as CSV's are.)
TEST(DiskImagesTest, PagesOnSeveralThreadsPlaceAsOneScan)
{
    const std::string fat12 = (kImages / "fat12.img").string();
    std::uint64_t crossAt = 0;
    for (const Record& r : recordsOf("fat12.img")) {
        if (r[3] == "MKFATAXONE")
            crossAt = std::stoull(r[0]);
    }
    ASSERT_GT(crossAt, 0u);
    struct Case {
        std::string image;
        std::uint64_t pageSize;
    };
    const Case cases[] = {{fat12, crossAt + 5}, {fat12, crossAt + 15}, {(kImages / "ext4.img").string(), 65536},
                          {(kImages / "mbr.img").string(), 65536}};
    const std::vector<std::vector<std::string>> formats{{"-t", "x"}, {"--format=csv", "-e", "all"}};
    for (const Case& c : cases) {
        for (const std::vector<std::string>& format : formats) {
            SCOPED_TRACE(c.image + " " + format[0] + " pages of " + std::to_string(c.pageSize));
            std::vector<std::string> args{"--strings", "--map-files", "-n", "7", c.image, "-j", "1"};
            args.insert(args.begin(), format.begin(), format.end());
            const ScanRun one = scan(args);
            ASSERT_EQ(one.status, 0) << one.err;
            args.back() = "2";
            const ScanRun paged = scan(args, "QUARROW_PAGE_SIZE=" + std::to_string(c.pageSize));
            EXPECT_EQ(paged.status, 0) << paged.err;
            EXPECT_EQ(paged.err, one.err);
            EXPECT_TRUE(paged.out == one.out) << paged.out.size() << " bytes against " << one.out.size();
            if (c.image == fat12 && format[0] == "-t") {
                EXPECT_NE(paged.out.find(" allocated ff6 /cross-a.bin\tMKFATAXONE\n"), std::string::npos);
                EXPECT_NE(paged.out.find(" allocated 0 /cross-b.bin\tMKFATAXTWO\n"), std::string::npos);
            }
        }
    }
}

TEST(DiskImagesTest, GzipInsideAFileKeepsTheFileAndTheStreamsPlace)
{
    // The stream starts 40 bytes into /docs/packed.bin; the marker is 30
    // bytes into what it inflates to.
    const std::vector<Record>& records = recordsOf("ext4.img", {"-z"});
    bool seen = false;
    for (const Record& r : records) {
        if (r.size() == 11 && r[3] == "MKGZIPINSIDE") {
            seen = true;
            EXPECT_EQ(r[4], "30");
            EXPECT_EQ(r[5], "gzip");
            EXPECT_EQ(r[8], "/docs/packed.bin");
            EXPECT_EQ(r[9], "40");
            EXPECT_EQ(r[10], "allocated");
        }
    }
    EXPECT_TRUE(seen);
}

TEST(DiskImagesTest, TextOutputPutsThePlaceAfterTheOffset)
{
    const ScanRun strings = scan({"--strings", "--map-files", "-t", "x", "-n", "9", (kImages / "gpt.img").string()});
    EXPECT_NE(strings.out.find(" 1@100000 allocated 64 /frag.bin\tMKEXTFRAGA\n"), std::string::npos)
        << strings.out.substr(0, 2000);
    // Rows: every row's place follows its offset, `-` where nothing is known.
    // (-w -20: a row for every kept character.)
    const ScanRun rows = scan({"--map-files", "-t", "d", "-w", "-20", "-m", "2147483647", (kImages / "ext4.img").string()});
    EXPECT_EQ(rows.status, 0);
    EXPECT_NE(rows.out.find(" 0@0 allocated 190009 /frag.bin\tB\n"), std::string::npos);
    EXPECT_NE(rows.out.find(" 0@0 metadata - -\t"), std::string::npos);
    // Without -t the place leads the line.
    const ScanRun plain = scan({"--strings", "--map-files", "-n", "9", (kImages / "ext4.img").string()});
    EXPECT_NE(("\n" + plain.out).find("\n0@0 allocated 700 /docs/live.txt\tMKEXTLIVE\n"), std::string::npos);
}

// A find is placed like a string: in CSV its place comes before detail, in
// text after the offset.
TEST(DiskImagesTest, FindsNameTheirFileAndOffsetInIt)
{
    const std::string image = (kImages / "gpt.img").string();
    const ScanRun csv = scan({"--find=email", "--map-files", "--format=csv", image});
    EXPECT_EQ(csv.status, 0) << csv.err;
    EXPECT_EQ(csv.out.substr(0, csv.out.find('\n') + 1),
              "offset,kind,value,encoding,volume,volume_start,fs_path,fs_offset,fs_state,detail\r\n");
    EXPECT_NE(csv.out.find(",email,\"reach.me@example.org\",s,1,1048576,\"/docs/live.txt\",100,allocated,\"\"\r\n"),
              std::string::npos)
        << csv.out;
    const ScanRun text = scan({"--find=email", "--map-files", "-t", "x", image});
    EXPECT_NE(text.out.find(" 1@100000 allocated 64 /docs/live.txt\temail reach.me@example.org\n"), std::string::npos)
        << text.out;
    const ScanRun json = scan({"--find=email", "--map-files", "--format=json", image});
    EXPECT_NE(json.out.find("\"fs_path\":\"/docs/live.txt\",\"fs_offset\":100,\"fs_state\":\"allocated\",\"detail\":\"\"}"),
              std::string::npos)
        << json.out;
}

// With --map-files a histogram says in which files each value lies: most
// finds first, a deleted file among them, free space in the count only; text
// shows the first few. Without it the histogram is as it always was.
TEST(DiskImagesTest, HistogramsNameTheFilesHoldingEachValue)
{
    const std::string image = (kImages / "shared.img").string();
    const ScanRun text = scan({"--find=email", "--histogram", "--map-files", image});
    EXPECT_EQ(text.status, 0) << text.err;
    EXPECT_EQ(text.out, "     12 email share@example.org\n"
                        "\t      3 /a/three.txt\n"
                        "\t      2 /b/two.txt\n"
                        "\t      1 /c/one1.txt\n"
                        "\t      1 /c/one2.txt\n"
                        "\t      1 /c/one3.txt\n"
                        "\tand 3 more files\n");
    const ScanRun csv = scan({"--find=email", "--histogram", "--map-files", "--format=csv", image});
    EXPECT_EQ(csv.out, "kind,count,value,files\r\n"
                       "email,12,\"share@example.org\",\"/a/three.txt\n/b/two.txt\n/c/one1.txt\n/c/one2.txt\n"
                       "/c/one3.txt\n/c/one4.txt\n/c/one5.txt\n/gone.txt\"\r\n");
    const ScanRun json = scan({"--find=email", "--histogram", "--map-files", "--format=json", image});
    EXPECT_EQ(json.out, "{\"kind\":\"email\",\"count\":12,\"value\":\"share@example.org\",\"files\":[\"/a/three.txt\","
                        "\"/b/two.txt\",\"/c/one1.txt\",\"/c/one2.txt\",\"/c/one3.txt\",\"/c/one4.txt\",\"/c/one5.txt\","
                        "\"/gone.txt\"]}\n");
    EXPECT_EQ(scan({"--find=email", "--histogram", "--format=csv", image}).out,
              "kind,count,value\r\nemail,12,\"share@example.org\"\r\n");
    // A value in one file: the image inside a GPT disk.
    EXPECT_EQ(scan({"--find=email", "--histogram", "--map-files", (kImages / "gpt.img").string()}).out,
              "      1 email reach.me@example.org\n\t      1 /docs/live.txt\n");
}

TEST(DiskImagesTest, PlainFilesAreNeverReadAsImagesUnasked)
{
    // A file that is no image maps to nothing, with a note, and its strings
    // come out as without the option.
    const std::string plain = ::testing::TempDir() + "not_an_image." + std::to_string(::getpid()) + ".bin";
    std::ofstream(plain) << std::string(4096, '\1') << "just some text here" << std::string(4096, '\1');
    const ScanRun run = scan({"--strings", "--printable", "--map-files", "--format=csv", plain});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, "offset,encoding,length,text,volume,volume_start,fs_path,fs_offset,fs_state\r\n"
                       "4096,s,19,\"just some text here\",0,0,,,\r\n");
    EXPECT_NE(run.err.find("note: volume 0 (at byte 0): no file system that can be read"), std::string::npos)
        << run.err;
    EXPECT_EQ(scan({"--image", "-", }).status, 2);
    std::remove(plain.c_str());
}

// Damaged images: every file system cut short and with bits flipped in its
// first megabyte, where its structures are. The walk maps what it can; the
// scan always finishes.
TEST(DiskImagesTest, TruncatedAndBitFlippedImagesStillScan)
{
    std::mt19937 random(22);
    const std::filesystem::path dir = std::filesystem::path(::testing::TempDir()) / "damaged_images";
    std::filesystem::create_directories(dir);
    for (const char* name :
         {"ext4.img", "fat12.img", "fat16.img", "fat32.img", "ntfs.img", "iso.img", "exfat.img", "gpt.img", "mbr.img"}) {
        std::ifstream in(kImages / name, std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        ASSERT_FALSE(bytes.empty()) << name;
        for (int variant = 0; variant < 3; ++variant) {
            SCOPED_TRACE(std::string(name) + " variant " + std::to_string(variant));
            std::string damaged = bytes;
            if (variant == 0) {
                damaged.resize(damaged.size() / 3);
            } else {
                const std::size_t span = std::min<std::size_t>(damaged.size(), std::size_t{1} << 20);
                const int flips = variant == 1 ? 64 : 4096;
                for (int i = 0; i < flips; ++i)
                    damaged[random() % span] ^= static_cast<char>(1 << (random() % 8));
            }
            const std::filesystem::path path = dir / name;
            std::ofstream(path, std::ios::binary | std::ios::trunc) << damaged;
            const ScanRun run = scan({"--strings", "--map-files", "--format=csv", path.string()});
            EXPECT_EQ(run.status, 0) << run.err;
            EXPECT_EQ(run.out.rfind("offset,encoding,length,text,volume,volume_start,fs_path,fs_offset,fs_state\r\n", 0),
                      0u);
            EXPECT_GT(readCsv(run.out).size(), 1u);
        }
    }
    std::filesystem::remove_all(dir);
}

}  // namespace
