// A raw image, whole or split into numbered pieces: the pieces laid end to
// end, each read with pread so that readers need no shared file position.

#include "image/image_reader.h"

#include "base/messages.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace quarrow {
namespace {

// Keeps one descriptor per piece, with each piece's start offset in the joined media; pieces must
// be added in order.
class RawImageReader final : public ImageReader {
public:
    ~RawImageReader() override
    {
        for (const Piece& piece : pieces_)
            ::close(piece.fd);
    }

    // Appends a piece at the current end; a folder is refused with EACCES after its descriptor is
    // closed.
    void add(const std::string& path)
    {
        const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
        if (fd < 0)
            throw Error(messages::ioMessage(errno));
        struct stat info {};
        if (::fstat(fd, &info) != 0 || S_ISDIR(info.st_mode)) {
            ::close(fd);
            throw Error(messages::ioMessage(EACCES));
        }
        // Starts only grow, which the binary search in readAt relies on; with pieces of 100 and 50
        // bytes they are 0 and 100.
        pieces_.push_back({fd, size_, static_cast<std::uint64_t>(info.st_size)});
        size_ += static_cast<std::uint64_t>(info.st_size);
    }

    std::size_t readAt(std::uint64_t offset, char* buffer, std::size_t length) override
    {
        std::size_t done = 0;
        // The piece holding `offset`: the last that starts at or before it.
        auto piece = std::upper_bound(pieces_.begin(), pieces_.end(), offset,
                                      [](std::uint64_t at, const Piece& p) { return at < p.start; });
        // The first start is 0, so this is reached only when there are no pieces.
        if (piece == pieces_.begin())
            return 0;
        --piece;
        while (done < length && piece != pieces_.end()) {
            // Offset 120 over those pieces lands in the second piece at 20.
            const std::uint64_t at = offset + done - piece->start;
            // Past this piece's end, or a piece of size 0: try the next; past the last piece the
            // read ends short.
            if (at >= piece->size) {
                ++piece;
                continue;
            }
            // Capped to the piece's rest, so one pread never spans two pieces.
            const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(length - done, piece->size - at));
            const ssize_t got = ::pread(piece->fd, buffer + done, want, static_cast<off_t>(at));
            if (got < 0) {
                if (errno == EINTR)
                    continue;
                throw Error(messages::ioMessage(errno));
            }
            if (got == 0)
                break;  // the piece shrank under us
            done += static_cast<std::size_t>(got);
        }
        return done;
    }

    std::uint64_t size() const override { return size_; }

private:
    struct Piece {
        int fd;
        std::uint64_t start;
        std::uint64_t size;
    };
    std::vector<Piece> pieces_;
    std::uint64_t size_ = 0;
};

}  // namespace

std::unique_ptr<ImageReader> openRawImage(const ImageSpec& spec)
{
    auto reader = std::make_unique<RawImageReader>();
    // An add that throws destroys the reader, closing every piece opened before it.
    for (const std::string& path : spec.segments)
        reader->add(path);
    return reader;
}

}  // namespace quarrow
