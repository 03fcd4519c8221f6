#pragma once
// Base64 decoding and the tests on what it decodes to, shared by the base64,
// pem and jwt kinds.

#include <string>
#include <string_view>

namespace quarrow {

enum class Base64Alphabet { Standard, Url };  // "+/" or "-_"

// Decodes `text` into `out`: alphabet characters, then at most two '='
// making the length a multiple of four; without '=' any length but one more
// than a multiple of four. False (out unspecified) for anything else.
bool decodeBase64(std::string_view text, Base64Alphabet alphabet, std::string& out);

// Printable ASCII, tab, CR and LF, and well-formed UTF-8 for other
// characters (none of them a control character), with at least one letter.
bool looksLikeText(std::string_view bytes);

// The name of the file format whose signature `bytes` begins with ("png",
// "gzip", "elf", ...), or empty.
std::string_view fileMagicName(std::string_view bytes);

}  // namespace quarrow
