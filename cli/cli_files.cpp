/*
 * Opens the input as a byte source, with `-` meaning standard input, and the output as a
 * descriptor that defaults to standard output; closeOutput closes any descriptor but standard
 * output.
 */
#include "cli/cli_files.h"

#include "base/messages.h"
#include "cli/stdin_source.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace quarrow::cli {

std::unique_ptr<ByteSource> openInput(const std::string& path)
{
    if (path == "-")
        return std::make_unique<StdinSource>(STDIN_FILENO);
    return FileSource::open(path);
}

int openOutput(const std::optional<std::string>& path)
{
    if (!path || *path == "-")
        return STDOUT_FILENO;
    // The 0666 mode is narrowed by the umask.
    const int fd = ::open(path->c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0)
        throw Error(messages::ioMessage(errno));
    return fd;
}

void closeOutput(int descriptor)
{
    if (descriptor != STDOUT_FILENO && ::close(descriptor) != 0)
        throw Error(messages::ioMessage(errno));
}

}  // namespace quarrow::cli
