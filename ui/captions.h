#pragma once
// The words the commands show on their buttons and in the line indicator.

#include <QString>

#include <cstdint>

namespace quarrow::ui::captions {

inline constexpr const char* kBusy = "busy";
inline constexpr const char* kFinished = "finished";
inline constexpr const char* kCancelled = "cancelled";
inline constexpr const char* kSearch = "search";
inline constexpr const char* kNotFound = "not found";
inline constexpr const char* kFoundSearchAgain = "found/Search again";
// "reset" capitalises what the window starts with in lower case.
inline constexpr const char* kOpenFileAfterReset = "Open File";
inline constexpr const char* kSaveResultAfterReset = "Save Result";

// "Line = " followed by the row index, -1 when no row is selected.
inline QString lineIndicator(std::int64_t row)
{
    return QStringLiteral("Line = %1").arg(row);
}

}  // namespace quarrow::ui::captions
