#pragma once
// How quarrow-scan ends, whichever mode runs: its exit statuses, and its
// messages on standard error ("quarrow-scan: " and the message).

#include <string_view>

namespace quarrow::cli {

inline constexpr int kExitOk = 0;
inline constexpr int kExitFailed = 1;
inline constexpr int kExitUsage = 2;
inline constexpr int kExitInterrupted = 128 + 2;     // as a shell reports SIGINT
inline constexpr int kExitOutputClosed = 128 + 13;  // as a shell reports SIGPIPE

// Writes "quarrow-scan: MESSAGE" and a line end to standard error in one write.
void report(std::string_view message);

}  // namespace quarrow::cli
