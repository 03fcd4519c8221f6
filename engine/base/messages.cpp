/*
 * Builds the failure texts the user sees, folding related system error numbers into a few shared
 * I/O messages.
 */
#include "base/messages.h"

#include <cerrno>

namespace quarrow::messages {

std::string invalidInteger(std::string_view text)
{
    // The text is quoted exactly as typed, spaces included.
    std::string out = "'";
    out.append(text);
    out += "' is not a valid integer value";
    return out;
}

std::string listIndexOutOfBounds(std::int64_t index)
{
    return "List index out of bounds (" + std::to_string(index) + ")";
}

std::string ioMessage(int systemError)
{
    switch (systemError) {
    case ENOENT:
        return "File not found";
    case ENAMETOOLONG:
    case ENOTDIR:
        return "Invalid filename";
    case EMFILE:
    case ENFILE:
        return "Too many open files";
    case EACCES:
    case EPERM:
    case EISDIR:
    case EROFS:
        return "File access denied";
    case ENOSPC:
        return "Disk full";
    // Any error number without wording of its own is shown by its value, so the user still sees
    // which error it was.
    default:
        return "I/O error " + std::to_string(systemError);
    }
}

}  // namespace quarrow::messages
