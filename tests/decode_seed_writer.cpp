// Writes the compressed fixtures of the decode tests as seeds for the
// decode fuzz target: decode_seed_writer DIR. Each seed starts with the two
// settings bytes the target reads (cut and read sizes, limit).
#include "support/compressed_fixtures.h"
#include "support/xz_zstd_bzip2_fixtures.h"

#include <cstdio>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

int main(int argc, char** argv)
{
    using namespace quarrow::testing;
    if (argc != 2) {
        std::fputs("usage: decode_seed_writer DIR\n", stderr);
        return 2;
    }
    const std::vector<std::string> words = {"Alpha sentence one.", "Beta sentence two."};
    const std::string docx = docxLike(words);
    const std::string gz = gzipMember("gzip text inside, gzip text inside.");
    const std::vector<std::pair<std::string, std::string>> seeds = {
        {"docx", docx},
        {"odt", odtLike(words)},
        {"gzip", gz + gz},
        {"pdf", pdfLike("first flate text", "plain between", "second flate text")},
        {"png", pngWithZtxt("A comment kept in a zTXt chunk.")},
        {"zip_in_zip", zipArchive({{"inner.docx", docx}, {"note.gz", gz, false}})},
        {"truncated", docx.substr(0, docx.size() / 2)},
        {"false_zlib", std::string("\x78\x9c", 2) + randomBytes(200, 9) + "x^" + randomBytes(100, 10)},
        {"xz", "before " + xzStream("xz text inside, xz text inside.") + " after"},
        {"zstd", zstdFrame("zstd text inside.") + zstdFrame(gz)},
        {"bzip2", bzip2Stream("bzip2 text inside, bzip2 text inside.", 1) + "between" + bzip2Stream(gz, 1)},
        {"xz_in_zip", zipArchive({{"a.xz", xzStream("Alpha sentence one.", 0)}, {"b.zst", zstdFrame(gz), false}})},
        {"truncated_xz", xzStream("Beta sentence two.", 0).substr(0, 40)},
        {"false_magics", std::string("\xfd" "7zXZ\0\0\x01", 8) + randomBytes(100, 12) + std::string("\x28\xb5\x2f\xfd\x20", 5) +
                             randomBytes(100, 13) + "BZh91AY&SY" + randomBytes(100, 14)},
    };
    int written = 0;
    for (const auto& [name, bytes] : seeds) {
        // Cut into 7-byte pieces, read in 64-byte reads, limit 2x and 4 KiB.
        const std::string settings("\x12\x09", 2);
        std::ofstream(std::string(argv[1]) + "/" + name, std::ios::binary) << settings << bytes;
        ++written;
    }
    std::printf("%d seeds\n", written);
    return 0;
}
