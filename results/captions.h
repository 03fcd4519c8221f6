#pragma once
// The texts the search and save commands show on their buttons and in the
// line indicator. The window copies them onto its widgets unchanged.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace quarrow {

// Hands a caption to the button it belongs to, at the moment the command
// shows it.
using CaptionSetter = std::function<void(std::string_view)>;

namespace captions {

inline constexpr std::string_view kSearch = "search";
inline constexpr std::string_view kBusy = "busy";
inline constexpr std::string_view kNotFound = "not found";
inline constexpr std::string_view kFoundSearchAgain = "found/Search again";
inline constexpr std::string_view kFinished = "finished";

// "Line = " followed by the row index (-1 when no row is selected).
std::string lineIndicator(std::int64_t selectedRow);

}  // namespace captions
}  // namespace quarrow
