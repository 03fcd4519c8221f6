#pragma once
// The command line of quarrow-scan, read into one value. Reading the two
// number texts is left to the scan, which reports them with the window's words.

#include "offset_column.h"
#include "symbols.h"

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
    bool help = false;
    bool version = false;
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

}  // namespace quarrow::cli
