// quarrow-inflate-bench: whole-buffer gzip inflate with zlib, libdeflate and
// Intel's ISA-L (igzip), on the same gzip members, each checked against the
// original bytes; for choosing the library behind the gzip, zip and zlib
// paths. Streaming, the bomb limits and damaged streams are not measured
// here: only the speed of turning a whole member into a whole buffer.
//
//   quarrow-inflate-bench FILE...   (each FILE's first 64 MiB, gzip'd at zlib level 6)
#include <isa-l/igzip_lib.h>
#include <libdeflate.h>
#include <zlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
// Reads at most 64 MiB of each file. At that size the lengths fit the 32-bit uInt and uint32_t
// counters that the libraries take.
constexpr std::size_t kMaxInput = 64 << 20;
// Each library runs five times on each file, and the median round is kept.
constexpr int kRounds = 5;

// A windowBits of 15 + 16 makes zlib write a gzip wrapper instead of a zlib one. Level 6 and
// memLevel 8 are zlib's defaults.
std::string gzip(const std::string& bytes)
{
    z_stream z{};
    deflateInit2(&z, 6, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY);
    // deflateBound, plus 64 spare bytes, gives room for the whole output, so the single deflate
    // call with Z_FINISH can complete.
    std::string out(deflateBound(&z, bytes.size()) + 64, '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
    z.avail_in = static_cast<uInt>(bytes.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = static_cast<uInt>(out.size());
    deflate(&z, Z_FINISH);
    // total_out is the real compressed size, so the string is cut down to it.
    out.resize(z.total_out);
    deflateEnd(&z);
    return out;
}

bool withZlib(const std::string& in, std::vector<char>& out)
{
    z_stream z{};
    // 15 + 16 again, so inflate expects a gzip header and checks the gzip trailer.
    inflateInit2(&z, 15 + 16);
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.data()));
    z.avail_in = static_cast<uInt>(in.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = static_cast<uInt>(out.size());
    const int end = inflate(&z, Z_FINISH);
    inflateEnd(&z);
    // Only Z_STREAM_END counts as success: the single Z_FINISH call must reach the end of the
    // member within out.
    return end == Z_STREAM_END;
}

bool withLibdeflate(const std::string& in, std::vector<char>& out)
{
    // Allocated on the first call and kept for the rest of the program, so the allocation is timed
    // only in the very first round.
    static libdeflate_decompressor* decompressor = libdeflate_alloc_decompressor();
    std::size_t written = 0;
    return libdeflate_gzip_decompress(decompressor, in.data(), in.size(), out.data(), out.size(), &written) ==
           LIBDEFLATE_SUCCESS;
}

bool withIsal(const std::string& in, std::vector<char>& out)
{
    // One state is reused on every call. isal_inflate_init resets it each time, so no run starts
    // from the previous run's leftovers.
    static inflate_state state;
    isal_inflate_init(&state);
    state.crc_flag = ISAL_GZIP;
    state.next_in = reinterpret_cast<uint8_t*>(const_cast<char*>(in.data()));
    state.avail_in = static_cast<uint32_t>(in.size());
    state.next_out = reinterpret_cast<uint8_t*>(out.data());
    state.avail_out = static_cast<uint32_t>(out.size());
    // ISAL_DECOMP_OK alone can also mean the input ran out, so block_state must also show that the
    // final block was finished.
    return isal_inflate(&state) == ISAL_DECOMP_OK && state.block_state == ISAL_BLOCK_FINISH;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fputs("usage: quarrow-inflate-bench FILE...\n", stderr);
        return 2;
    }
    std::printf("%-28s %9s %9s %12s %12s %12s\n", "input (first 64 MiB)", "MiB", "ratio", "zlib MiB/s",
                "libdeflate", "ISA-L");
    for (int i = 1; i < argc; ++i) {
        std::ifstream file(argv[i], std::ios::binary);
        std::string bytes(kMaxInput, '\0');
        file.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        bytes.resize(static_cast<std::size_t>(file.gcount()));
        const std::string packed = gzip(bytes);
        std::vector<char> out(bytes.size() + 1);
        const struct {
            const char* name;
            bool (*run)(const std::string&, std::vector<char>&);
        } libraries[] = {{"zlib", withZlib}, {"libdeflate", withLibdeflate}, {"ISA-L", withIsal}};
        double speeds[3] = {};
        for (int k = 0; k < 3; ++k) {
            std::vector<double> seconds;
            for (int round = 0; round < kRounds; ++round) {
                // Zeroed before each round and outside the timing, so bytes left over from an
                // earlier library cannot pass the memcmp check.
                std::fill(out.begin(), out.end(), 0);
                const auto start = Clock::now();
                const bool ok = libraries[k].run(packed, out);
                seconds.push_back(std::chrono::duration<double>(Clock::now() - start).count());
                if (!ok || std::memcmp(out.data(), bytes.data(), bytes.size()) != 0) {
                    std::fprintf(stderr, "%s: %s did not give the bytes back\n", argv[i], libraries[k].name);
                    return 1;
                }
            }
            std::sort(seconds.begin(), seconds.end());
            // Speed comes from the median round, which for five rounds is seconds[2], the third
            // fastest. It is counted in MiB of uncompressed output.
            speeds[k] = static_cast<double>(bytes.size()) / (1 << 20) / seconds[seconds.size() / 2];
        }
        std::string name = argv[i];
        // A long name keeps its last 25 characters behind "...", 28 characters in all, to fit the
        // column.
        if (name.size() > 28)
            name = "..." + name.substr(name.size() - 25);
        std::printf("%-28s %9.1f %9.2f %12.0f %12.0f %12.0f\n", name.c_str(),
                    static_cast<double>(bytes.size()) / (1 << 20),
                    static_cast<double>(bytes.size()) / static_cast<double>(packed.size()), speeds[0], speeds[1],
                    speeds[2]);
    }
    return 0;
}
