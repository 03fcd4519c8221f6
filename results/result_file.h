#pragma once
// A text file written line by line through one large buffer, so a million
// rows cost a few dozen write calls, not a million.

#include <cstddef>
#include <filesystem>
#include <memory>
#include <string_view>

namespace quarrow {

class ResultFile {
public:
    static constexpr std::size_t kBufferSize = 1 << 20;

    // Creates the file, or empties it when it exists. The path is used as
    // given: no shell, no expansion. Throws Error with the I/O message.
    explicit ResultFile(const std::filesystem::path& path);

    // Closes the file if close() was not reached; used when a save stops on
    // an error, whose message is already on its way, so a second one is dropped.
    ~ResultFile();

    ResultFile(const ResultFile&) = delete;
    ResultFile& operator=(const ResultFile&) = delete;

    // Appends `line` and a carriage return and line feed.
    void writeLine(std::string_view line);

    // Hands everything buffered to the system. Throws Error with the I/O
    // message, for example "Disk full".
    void flush();

    // Flushes and closes. Throws as flush() does, or when closing fails.
    void close();

private:
    void writeAll(const char* data, std::size_t size);

    int fd_ = -1;
    std::unique_ptr<char[]> buffer_;
    std::size_t used_ = 0;
};

}  // namespace quarrow
