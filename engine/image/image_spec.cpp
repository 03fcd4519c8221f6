/*
 * Decides which image format a path begins and lists its files in order, reading at most eight
 * bytes of it. describeImage checks that the path opens, then tests the EWF signatures. Otherwise
 * it walks numbered sibling names one at a time while each is a regular file. The result is split
 * raw only when more than one file was found.
 */
#include "image/image_spec.h"

#include "base/messages.h"

#include <cerrno>
#include <cctype>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quarrow {
namespace {

// Both signatures are compared whole against the first eight bytes; either match means EWF.
constexpr char kEwfSignature[8] = {'E', 'V', 'F', '\x09', '\x0d', '\x0a', '\xff', '\x00'};
constexpr char kEwf2Signature[8] = {'E', 'V', 'F', '2', '\x0d', '\x0a', '\x81', '\x00'};

bool isRegularFile(const std::string& path)
{
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

// disk.001 -> disk.002, keeping the width; empty when the name does not end
// in a number of three digits or more.
std::string nextNumberedName(const std::string& name)
{
    std::size_t digits = 0;
    while (digits < name.size() && std::isdigit(static_cast<unsigned char>(name[name.size() - 1 - digits])))
        ++digits;
    if (digits < 3)
        return {};
    std::string next = name;
    // Increments from the last digit with carry: disk.009 turns its 9 into 0, then its 0 into 1,
    // giving disk.010.
    for (std::size_t i = name.size(); i-- > name.size() - digits;) {
        if (next[i] != '9') {
            ++next[i];
            return next;
        }
        next[i] = '0';
    }
    return {};  // 999 has no successor of the same width
}

}  // namespace

const char* imageFormatName(ImageFormat format)
{
    switch (format) {
    case ImageFormat::Raw:
        return "raw";
    case ImageFormat::SplitRaw:
        return "split raw";
    case ImageFormat::Ewf:
        return "EWF";
    }
    return "raw";
}

bool hasEwfSignature(const std::string& path)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0)
        return false;
    char head[8] = {};
    const ssize_t got = ::pread(fd, head, sizeof head, 0);
    ::close(fd);
    return got == static_cast<ssize_t>(sizeof head) &&
           (std::memcmp(head, kEwfSignature, 8) == 0 || std::memcmp(head, kEwf2Signature, 8) == 0);
}

ImageSpec describeImage(const std::string& path)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    // Checked first because hasEwfSignature answers false for an unreadable file, which would
    // otherwise be described as raw.
    if (fd < 0)
        throw Error(messages::ioMessage(errno));
    ::close(fd);
    // An EWF spec holds only the given path here.
    if (hasEwfSignature(path))
        return {ImageFormat::Ewf, {path}};
    ImageSpec spec{ImageFormat::Raw, {path}};
    for (std::string next = nextNumberedName(path); !next.empty() && isRegularFile(next);
         next = nextNumberedName(next))
        spec.segments.push_back(next);
    // A lone numbered file such as disk.001 with no disk.002 stays Raw.
    if (spec.segments.size() > 1)
        spec.format = ImageFormat::SplitRaw;
    return spec;
}

}  // namespace quarrow
