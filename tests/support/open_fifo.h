#pragma once
// A FIFO that the test keeps open for writing, so it never ends by itself:
// it stands for a slow pipe or device.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

namespace quarrow::testing {

class OpenFifo {
public:
    OpenFifo(const std::string& path, const std::string& bytes) : path_(path)
    {
        ::mkfifo(path.c_str(), 0600);
        fd_ = ::open(path.c_str(), O_RDWR | O_NONBLOCK);
        if (fd_ >= 0 && ::write(fd_, bytes.data(), bytes.size()) != ssize_t(bytes.size()))
            fd_ = -1;
    }
    ~OpenFifo()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    OpenFifo(const OpenFifo&) = delete;
    OpenFifo& operator=(const OpenFifo&) = delete;
    bool ok() const { return fd_ >= 0; }
    const std::string& path() const { return path_; }

private:
    std::string path_;
    int fd_ = -1;
};

}  // namespace quarrow::testing
