// Writes the benchmark files: a 1 GiB mixed corpus and a 1 GiB all-zero file.
//   quarrow-bench-data DIR
#include "bench/corpus_generator.h"

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

namespace {

// 1 GiB is a whole multiple of the 4 MiB chunk (256 chunks), so each file comes out at exactly
// kFileSize bytes.
constexpr std::size_t kFileSize = std::size_t{1} << 30;
constexpr std::size_t kChunk = std::size_t{4} << 20;
// A fixed seed, so the mixed file holds the same bytes on every run.
constexpr std::uint64_t kSeed = 20261216;

bool writeFile(const std::filesystem::path& path, bool zeros)
{
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) {
        std::perror(path.c_str());
        return false;
    }
    quarrow::bench::CorpusGenerator generator(kSeed);
    // The zeros file never refills this buffer, so each of its chunks is this same zeroed block.
    const auto chunk = std::make_unique<char[]>(kChunk);  // zero-filled
    for (std::size_t written = 0; written < kFileSize; written += kChunk) {
        if (!zeros)
            generator.fill(chunk.get(), kChunk);
        if (std::fwrite(chunk.get(), 1, kChunk, file) != kChunk) {
            std::perror(path.c_str());
            std::fclose(file);
            return false;
        }
    }
    // The result of fclose counts as well, because buffered bytes are written out there and that
    // write can fail.
    return std::fclose(file) == 0;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fputs("usage: quarrow-bench-data DIR\n", stderr);
        return 2;
    }
    const std::filesystem::path dir = argv[1];
    std::filesystem::create_directories(dir);
    // The first file that fails stops the program with status 1, and any file after it is not
    // written.
    for (const auto& [name, zeros] : {std::pair{"mixed-1g.bin", false}, std::pair{"zeros-1g.bin", true}}) {
        if (!writeFile(dir / name, zeros))
            return 1;
        std::printf("wrote %s\n", (dir / name).c_str());
    }
    return 0;
}
