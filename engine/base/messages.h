#pragma once
// Every failure text the user can see, in one place, so the window and the
// command-line scanner report exactly the same words.

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

namespace quarrow {

// A failure that stops a command; what() is the text shown to the user.
class Error : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

namespace messages {

inline constexpr std::string_view kUnableToInsertLine = "Unable to insert a line";
inline constexpr std::string_view kOutOfMemory = "Out of memory";

// "'%s' is not a valid integer value" with the text as typed.
std::string invalidInteger(std::string_view text);

// "List index out of bounds (%d)".
std::string listIndexOutOfBounds(std::int64_t index);

// The I/O message for a system error number (errno).
std::string ioMessage(int systemError);

}  // namespace messages
}  // namespace quarrow
