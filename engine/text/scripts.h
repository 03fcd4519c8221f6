#pragma once
// Unicode Script property values, as ICU numbers them (UScriptCode), and
// their names.

#include <cstdint>
#include <optional>
#include <string_view>

namespace quarrow {

using ScriptCode = std::int16_t;

inline constexpr ScriptCode kNoScript = -1;
inline constexpr ScriptCode kScriptCommon = 0;
inline constexpr ScriptCode kScriptInherited = 1;
inline constexpr ScriptCode kScriptBopomofo = 5;
inline constexpr ScriptCode kScriptHan = 17;
inline constexpr ScriptCode kScriptHangul = 18;
inline constexpr ScriptCode kScriptHiragana = 20;
inline constexpr ScriptCode kScriptKatakana = 22;
inline constexpr ScriptCode kScriptLatin = 25;
inline constexpr ScriptCode kScriptYi = 41;

// The long name ("Cyrillic", "Han", "Common"); "" for kNoScript.
std::string_view scriptName(ScriptCode script);

// The script a name or short name names (loosely: case, spaces and
// underscores do not matter), nothing for an unknown one.
std::optional<ScriptCode> scriptNamed(std::string_view name);

}  // namespace quarrow
