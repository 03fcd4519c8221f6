#pragma once
// What the file-system walk sends back from its sandboxed child: volumes,
// paths and extents, one record after another over a pipe. The child writes
// them with WalkWriter; the parent reads them with readWalk(), which trusts
// nothing: the child parses hostile images and may have been subverted, so
// every record is checked and the first bad one ends the reading.
//
// The bytes: the 8-byte header "QRWALK1\n", then records, each a tag byte
// and little-endian fields:
//   'V' u32 number, u64 start, u64 length, u16 n, n bytes description
//                   a volume begins: its records follow, up to 'D'
//   'P' u32 n, n bytes   a path ("/" first); the k-th 'P' is path k (from 1)
//   'E' u64 start, u64 length, u64 file offset, u32 path (0: none),
//       u8 state (FsState), u8 layer (ExtentLayer)
//   'N' u16 n, n bytes   a note about the current volume
//   'D'                  the current volume is done
//   'Z'                  the walk is done

#include "base/file_place.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace quarrow {

inline constexpr std::string_view kWalkHeader = "QRWALK1\n";

// Where an extent came from; a finer layer wins where extents overlap (a
// file's bytes over the file system's block map, a small NTFS file inside
// its MFT record over the MFT).
enum class ExtentLayer : std::uint8_t { Table = 0, Blocks = 1, FileRuns = 2, Resident = 3 };

struct WalkExtent {
    std::uint64_t start = 0;  // in the image
    std::uint64_t length = 0;
    std::uint64_t fileOffset = 0;
    std::uint32_t path = 0;  // from 1; 0 when no file holds it
    FsState state = FsState::Unknown;
    ExtentLayer layer = ExtentLayer::Table;
    std::uint32_t volume = kNoVolume;  // index into WalkResult::volumes
    static constexpr std::uint32_t kNoVolume = 0xffffffff;
};

struct WalkVolume {
    std::uint32_t number = 0;
    std::uint64_t start = 0;
    std::uint64_t length = 0;
    std::string description;
    std::vector<std::string> notes;
    bool done = false;  // its 'D' arrived
};

struct WalkResult {
    std::vector<WalkVolume> volumes;
    std::vector<std::string> paths;  // path k is paths[k - 1]
    std::vector<WalkExtent> extents;
    bool ended = false;  // 'Z' arrived
    // Why reading stopped early: empty when the bytes were well formed
    // (though perhaps cut short, see ended).
    std::string fault;
};

// Reads what the child sent, checking every field against the image's size
// and the records before it. Never throws on bad bytes: it stops at the first
// bad record and says why in `fault`.
WalkResult readWalk(std::string_view bytes, std::uint64_t mediaSize);

// The child's side: records gathered and written to `fd` in large writes.
class WalkWriter {
public:
    explicit WalkWriter(int fd);
    ~WalkWriter();
    WalkWriter(const WalkWriter&) = delete;
    WalkWriter& operator=(const WalkWriter&) = delete;

    void volume(std::uint32_t number, std::uint64_t start, std::uint64_t length, std::string_view description);
    void note(std::string_view text);
    std::uint32_t path(std::string_view path);  // its number, from 1
    void extent(std::uint64_t start, std::uint64_t length, std::uint64_t fileOffset, std::uint32_t path,
                FsState state, ExtentLayer layer);
    void volumeDone();
    void end();
    // Writes what is gathered; false when the pipe is gone.
    bool flush();

private:
    void put(std::string_view bytes);
    template <typename T>
    void putNumber(T value);

    int fd_;
    std::string buffer_;
    std::uint32_t paths_ = 0;
};

}  // namespace quarrow
