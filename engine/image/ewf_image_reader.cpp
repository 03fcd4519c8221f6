// An EWF image (E01, Ex01) through libewf: the media it holds, decompressed
// chunk by chunk by the library; its segment files found by libewf's glob.

#include "image/image_reader.h"

#include "base/messages.h"

#include <libewf.h>

#include <string>

namespace quarrow {
namespace {

// Builds an error message from a fixed prefix, the step that failed, and the library's deepest
// cause; it frees the libewf error it is given.
std::string ewfFailure(libewf_error_t* error, const char* what)
{
    std::string text = std::string("Cannot read the EWF image: ") + what;
    if (error) {
        char detail[512] = {};
        if (libewf_error_sprint(error, detail, sizeof detail) > 0) {
            // The library's message ends in the deepest cause; keep it short.
            std::string cause(detail);
            // Searches from before a final newline, so "x\ncause.\n" keeps "cause.\n"; the loop
            // below then trims it to "cause".
            const std::size_t lastLine = cause.find_last_of('\n', cause.size() > 1 ? cause.size() - 2 : 0);
            if (lastLine != std::string::npos)
                cause = cause.substr(lastLine + 1);
            while (!cause.empty() && (cause.back() == '\n' || cause.back() == '.'))
                cause.pop_back();
            if (!cause.empty())
                text += " (" + cause + ")";
        }
        libewf_error_free(&error);
    }
    return text;
}

class EwfImageReader final : public ImageReader {
public:
    explicit EwfImageReader(const std::string& first)
    {
        libewf_error_t* error = nullptr;
        char** names = nullptr;
        int count = 0;
        // Finds every segment file from the first one's name; failing that, nothing has been
        // acquired yet.
        if (libewf_glob(first.c_str(), first.size(), LIBEWF_FORMAT_UNKNOWN, &names, &count, &error) != 1)
            throw Error(ewfFailure(error, "its segment files"));
        if (libewf_handle_initialize(&handle_, &error) != 1) {
            // Each failure path frees exactly what has been acquired so far, because a constructor
            // that throws never runs the destructor.
            libewf_glob_free(names, count, nullptr);
            throw Error(ewfFailure(error, "no handle"));
        }
        const int opened = libewf_handle_open(handle_, names, count, LIBEWF_OPEN_READ, &error);
        // The names are freed once the open has been tried, whether it succeeded or not.
        libewf_glob_free(names, count, nullptr);
        if (opened != 1) {
            libewf_handle_free(&handle_, nullptr);
            throw Error(ewfFailure(error, "open"));
        }
        size64_t size = 0;
        if (libewf_handle_get_media_size(handle_, &size, &error) != 1) {
            // The handle is open at this point, so it is both closed and freed before the throw.
            close();
            throw Error(ewfFailure(error, "media size"));
        }
        size_ = size;
    }
    ~EwfImageReader() override { close(); }
    EwfImageReader(const EwfImageReader&) = delete;
    EwfImageReader& operator=(const EwfImageReader&) = delete;

    std::size_t readAt(std::uint64_t offset, char* buffer, std::size_t length) override
    {
        // Reads that start at or past the end return 0, and longer reads are cut to the media's
        // end.
        if (offset >= size_)
            return 0;
        if (length > size_ - offset)
            length = static_cast<std::size_t>(size_ - offset);
        std::size_t done = 0;
        while (done < length) {
            libewf_error_t* error = nullptr;
            const ssize_t got = libewf_handle_read_random(handle_, buffer + done, length - done,
                                                          static_cast<off64_t>(offset + done), &error);
            // A read error becomes an exception, which readImage in the walk turns into -1.
            if (got < 0)
                throw Error(ewfFailure(error, "a chunk"));
            // Stopping at zero bytes returns a short count instead of looping forever.
            if (got == 0)
                break;
            done += static_cast<std::size_t>(got);
        }
        return done;
    }

    std::uint64_t size() const override { return size_; }

private:
    void close()
    {
        if (handle_) {
            libewf_handle_close(handle_, nullptr);
            libewf_handle_free(&handle_, nullptr);
        }
    }

    libewf_handle_t* handle_ = nullptr;
    std::uint64_t size_ = 0;
};

}  // namespace

std::unique_ptr<ImageReader> openEwfImage(const ImageSpec& spec)
{
    // Expects at least one segment; libewf_glob finds the others from the first.
    return std::make_unique<EwfImageReader>(spec.segments.front());
}

}  // namespace quarrow
