#pragma once
// What "print screen" reports when it cannot print, in the exact words the
// window shows.

#include <stdexcept>
#include <string_view>

namespace quarrow {

// A print command that stopped; what() is the text shown to the user.
class PrintError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

namespace messages {

inline constexpr std::string_view kNoDefaultPrinter = "There is no default printer currently selected";
inline constexpr std::string_view kInvalidPrinter = "Printer selected is not valid";

}  // namespace messages
}  // namespace quarrow
