#pragma once
// The command line of quarrow-scan, read into one value. Reading the two
// number texts is left to the scan, which reports them with the window's words.

#include "base/symbols.h"
#include "cli/offset_column.h"
#include "session/scan_session.h"

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace quarrow::cli {

struct CliOptions {
    std::string widthText = "80";
    std::string maxLinesText = "30000";
    SymbolSet symbols;
    bool crlf = false;
    std::optional<std::string> outputPath;
    std::optional<OffsetRadix> offsetRadix;  // -t: write each row's offset before it
    std::string inputPath;  // "-" is standard input
    bool lookInside = false;                         // -z: look inside compressed data
    std::optional<std::uint64_t> decodeLimitFactor;  // --inflate-limit; implies -z
    bool help = false;
    bool version = false;
    // Disk images: --image reads FILE as the media of a raw, split raw
    // (disk.001, disk.002, ...) or EWF image; --map-files also maps each
    // row and string to the file holding it (and reads an EWF image as one
    // without --image).
    bool image = false;
    bool mapFiles = false;

    // Strings mode (--strings): each run of text on its own line. The texts
    // are checked when the mode starts; absent means the default.
    bool strings = false;
    std::optional<std::string> minLengthText;  // -n
    std::optional<std::string> encodingText;   // -e
    std::optional<std::string> formatText;     // --format
    bool printable = false;
    // GNU strings' other text options.
    std::optional<std::string> unicodeText;      // -U, --unicode
    bool allWhitespace = false;                  // -w (with --strings), --include-all-whitespace
    std::optional<std::string> outputSeparator;  // --output-separator
    // Text in named charsets; each option may list several, and they add up.
    std::vector<std::string> charsetTexts;  // --charset
    std::vector<std::string> scriptTexts;   // --script
    bool keepNoise = false;                 // --keep-noise
    bool charsetHelp = false;               // --charset=help: list the charsets

    // Find mode (--find=KINDS): the finds in the strings, or with
    // --histogram their counts. -n, -e, -t, --format and -z apply.
    std::optional<std::string> findText;  // checked when the mode starts; "help" lists the kinds
    bool histogram = false;

    // Many files and every core; all off by default.
    std::vector<std::string> inputPaths;      // every FILE, in order (inputPath is the first)
    bool recursive = false;                   // -r: the files in folders named
    bool followLinks = false;                 // -L: with -r, follow symbolic links in folders
    bool printFileName = false;               // -f: the name before each row or string
    std::optional<std::string> threadsText;   // -j
};

// A command line that cannot be run; what() names the fault.
class UsageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Reads the arguments after the program name. Throws UsageError.
CliOptions parseCliOptions(const std::vector<std::string_view>& args);

// The --help text.
std::string usageText();

// How the scan reads the input: -z and --inflate-limit.
SessionSettings sessionSettings(const CliOptions& options);
// The --charset=help text: each charset's name and its other labels.
std::string charsetListText();

}  // namespace quarrow::cli
