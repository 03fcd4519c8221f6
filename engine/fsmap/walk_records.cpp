/*
 * Encodes and decodes the record stream that the file-system walk sends back. WalkWriter adds each
 * record's tag and little-endian fields to a buffer. It writes that buffer to its descriptor once
 * about 256 KiB have gathered, at end(), and on destruction. readWalk reads the same bytes through
 * a bounded FieldReader and tracks the volume that is open between 'V' and 'D'. At the first
 * record that breaks a rule it returns what it has read so far, with the reason in fault. Both
 * sides number paths by the order their 'P' records arrive, so an extent's path k is the k-th 'P'
 * seen before it.
 */
#include "fsmap/walk_records.h"

#include <cerrno>
#include <unistd.h>

namespace quarrow {
namespace {

// Upper bound that readWalk puts on a 'P' record's length, far below what its u32 field could
// carry.
constexpr std::size_t kMaxPathBytes = 64 * 1024;
// put() flushes at this size; the constructor reserves a little more so that the record that
// crosses the mark usually needs no reallocation.
constexpr std::size_t kWriteBatch = 256 * 1024;

// Reads little-endian fields, refusing to run past the end.
class FieldReader {
public:
    explicit FieldReader(std::string_view bytes) : bytes_(bytes) {}

    bool atEnd() const { return at_ == bytes_.size(); }

    template <typename T>
    bool number(T& value)
    {
        // This subtraction cannot wrap, because at_ never passes bytes_.size(); on a short read
        // at_ stays where it was.
        if (bytes_.size() - at_ < sizeof(T))
            return false;
        std::uint64_t v = 0;
        for (std::size_t i = 0; i < sizeof(T); ++i)
            v |= std::uint64_t{static_cast<unsigned char>(bytes_[at_ + i])} << (8 * i);
        at_ += sizeof(T);
        value = static_cast<T>(v);
        return true;
    }

    bool text(std::size_t length, std::string& out)
    {
        if (bytes_.size() - at_ < length)
            return false;
        out.assign(bytes_.substr(at_, length));
        at_ += length;
        return true;
    }

private:
    std::string_view bytes_;
    std::size_t at_ = 0;
};

bool validState(std::uint8_t state)
{
    // Only values up to Metadata are accepted, so readWalk refuses any larger byte before it casts
    // to FsState.
    return state <= static_cast<std::uint8_t>(FsState::Metadata);
}

bool validPath(const std::string& path)
{
    // A path must be absolute and contain no NUL byte, so it cannot be cut short when used as a C
    // string.
    return !path.empty() && path.front() == '/' && path.find('\0') == std::string::npos;
}

}  // namespace

WalkResult readWalk(std::string_view bytes, std::uint64_t mediaSize)
{
    WalkResult result;
    if (!bytes.starts_with(kWalkHeader)) {
        // Empty input, such as a child that wrote nothing, leaves fault empty and ended false; any
        // other bytes without the header are a fault.
        result.fault = bytes.empty() ? "" : "no walk header";
        return result;
    }
    FieldReader in(bytes.substr(kWalkHeader.size()));
    std::uint32_t current = WalkExtent::kNoVolume;  // the volume open, if any
    // Records the reason and returns the partial result, so everything read before the bad record
    // is kept.
    const auto fail = [&result](const char* why) {
        result.fault = why;
        return result;
    };
    while (!in.atEnd()) {
        // Any record after 'Z' is refused, so ended means the stream really stopped there.
        if (result.ended)
            return fail("records after the end");
        char tag = 0;
        // The loop guard leaves at least one byte, so reading the tag cannot fail.
        in.number(tag);
        switch (tag) {
        case 'V': {
            WalkVolume volume;
            std::uint16_t length = 0;
            if (current != WalkExtent::kNoVolume)
                return fail("a volume inside a volume");
            if (!in.number(volume.number) || !in.number(volume.start) || !in.number(volume.length) ||
                !in.number(length) || !in.text(length, volume.description))
                return fail("cut volume record");
            // Written as a subtraction so nothing can wrap: with mediaSize 1000, start 900 and
            // length 200, the test 200 > 100 refuses the volume.
            if (volume.start > mediaSize || volume.length > mediaSize - volume.start)
                return fail("volume outside the image");
            // The new volume's index in volumes; it stays current until its 'D' arrives.
            current = static_cast<std::uint32_t>(result.volumes.size());
            result.volumes.push_back(std::move(volume));
            break;
        }
        case 'P': {
            std::uint32_t length = 0;
            std::string path;
            if (!in.number(length) || length > kMaxPathBytes || !in.text(length, path))
                return fail("cut path record");
            if (!validPath(path))
                return fail("bad path");
            result.paths.push_back(std::move(path));
            break;
        }
        case 'E': {
            WalkExtent e;
            std::uint8_t state = 0, layer = 0;
            if (!in.number(e.start) || !in.number(e.length) || !in.number(e.fileOffset) || !in.number(e.path) ||
                !in.number(state) || !in.number(layer))
                return fail("cut extent record");
            if (!validState(state) || layer > static_cast<std::uint8_t>(ExtentLayer::Resident))
                return fail("bad extent state");
            if (e.length == 0 || e.start > mediaSize || e.length > mediaSize - e.start)
                return fail("extent outside the image");
            // Numbers start at 1 and count only the 'P' records already read, so after three paths
            // the numbers 0 to 3 pass.
            if (e.path > result.paths.size())
                return fail("extent names an unknown path");
            // The sum fileOffset + length must fit in 64 bits only when a file is named.
            if (e.path != 0 && e.fileOffset > UINT64_MAX - e.length)
                return fail("extent's file offset overflows");
            if (current != WalkExtent::kNoVolume) {
                const WalkVolume& v = result.volumes[current];
                // The image check above keeps e.start + e.length from wrapping, and the volume's
                // own 'V' passed the same check.
                if (e.start < v.start || e.start + e.length > v.start + v.length)
                    return fail("extent outside its volume");
            }
            e.state = static_cast<FsState>(state);
            e.layer = static_cast<ExtentLayer>(layer);
            e.volume = current;
            result.extents.push_back(e);
            break;
        }
        case 'N': {
            std::uint16_t length = 0;
            std::string text;
            // A note outside a volume is refused, because it has no volume to attach to.
            if (current == WalkExtent::kNoVolume || !in.number(length) || !in.text(length, text))
                return fail("cut note record");
            result.volumes[current].notes.push_back(std::move(text));
            break;
        }
        case 'D':
            if (current == WalkExtent::kNoVolume)
                return fail("a volume's end without its start");
            result.volumes[current].done = true;
            current = WalkExtent::kNoVolume;
            break;
        case 'Z':
            if (current != WalkExtent::kNoVolume)
                return fail("the end inside a volume");
            result.ended = true;
            break;
        default:
            return fail("unknown record");
        }
    }
    return result;
}

WalkWriter::WalkWriter(int fd) : fd_(fd)
{
    buffer_.reserve(kWriteBatch + 1024);
    put(kWalkHeader);
}

WalkWriter::~WalkWriter()
{
    // Sends whatever is still gathered; the result is ignored because a destructor cannot report
    // it.
    flush();
}

void WalkWriter::put(std::string_view bytes)
{
    buffer_.append(bytes);
    if (buffer_.size() >= kWriteBatch)
        flush();
}

template <typename T>
void WalkWriter::putNumber(T value)
{
    char bytes[sizeof(T)];
    for (std::size_t i = 0; i < sizeof(T); ++i)
        bytes[i] = static_cast<char>((static_cast<std::uint64_t>(value) >> (8 * i)) & 0xff);
    put({bytes, sizeof(T)});
}

void WalkWriter::volume(std::uint32_t number, std::uint64_t start, std::uint64_t length, std::string_view description)
{
    // Cut to 65535 bytes so the u16 length field matches the bytes that follow it.
    description = description.substr(0, 0xffff);
    put("V");
    putNumber(number);
    putNumber(start);
    putNumber(length);
    putNumber(static_cast<std::uint16_t>(description.size()));
    put(description);
}

void WalkWriter::note(std::string_view text)
{
    text = text.substr(0, 0xffff);
    put("N");
    putNumber(static_cast<std::uint16_t>(text.size()));
    put(text);
}

std::uint32_t WalkWriter::path(std::string_view path)
{
    put("P");
    putNumber(static_cast<std::uint32_t>(path.size()));
    put(path);
    // Counting each call keeps the returned number equal to this record's position among the 'P'
    // records that readWalk sees.
    return ++paths_;
}

void WalkWriter::extent(std::uint64_t start, std::uint64_t length, std::uint64_t fileOffset, std::uint32_t path,
                        FsState state, ExtentLayer layer)
{
    put("E");
    putNumber(start);
    putNumber(length);
    putNumber(fileOffset);
    putNumber(path);
    putNumber(static_cast<std::uint8_t>(state));
    putNumber(static_cast<std::uint8_t>(layer));
}

void WalkWriter::volumeDone()
{
    put("D");
}

void WalkWriter::end()
{
    put("Z");
    // Flushes at once so the closing 'Z' reaches the pipe without waiting for the destructor.
    flush();
}

bool WalkWriter::flush()
{
    std::size_t done = 0;
    while (done < buffer_.size()) {
        const ssize_t wrote = ::write(fd_, buffer_.data() + done, buffer_.size() - done);
        // An interrupted write is retried, and a partial write loops to send the rest.
        if (wrote < 0 && errno == EINTR)
            continue;
        if (wrote <= 0) {
            // On any other failure, or a write of nothing, the buffer is emptied so that a pipe
            // that is gone does not let it grow without bound.
            buffer_.clear();
            return false;
        }
        done += static_cast<std::size_t>(wrote);
    }
    buffer_.clear();
    return true;
}

}  // namespace quarrow
