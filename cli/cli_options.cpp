#include "cli/cli_options.h"

#include <charconv>
#include <cstdio>

namespace quarrow::cli {
namespace {

enum class OptionId {
    Width, MaxLines, Symbols, Crlf, Output, Inflate, InflateLimit, Help, Version,
    // Strings mode
    Strings, MinLength, Encoding, Printable, Radix, Format,
    // Many files
    Recursive, FollowLinks, PrintFileName, Threads,
};

struct KnownOption {
    OptionId id;
    char shortName;  // 0 when there is none
    std::string_view longName;
    bool takesValue;
};

constexpr KnownOption kOptions[] = {
    {OptionId::Width, 'w', "width", true},
    {OptionId::MaxLines, 'm', "max-lines", true},
    {OptionId::Symbols, 's', "symbols", true},
    {OptionId::Crlf, 0, "crlf", false},
    {OptionId::Output, 'o', "output", true},
    {OptionId::Inflate, 'z', "inflate", false},
    {OptionId::InflateLimit, 0, "inflate-limit", true},
    {OptionId::Help, 'h', "help", false},
    {OptionId::Version, 0, "version", false},
    // Strings mode
    {OptionId::Strings, 0, "strings", false},
    {OptionId::MinLength, 'n', "bytes", true},
    {OptionId::Encoding, 'e', "encoding", true},
    {OptionId::Printable, 0, "printable", false},
    {OptionId::Radix, 't', "radix", true},
    {OptionId::Format, 0, "format", true},
    // Many files
    {OptionId::Recursive, 'r', "recursive", false},
    {OptionId::FollowLinks, 'L', "follow-links", false},
    {OptionId::PrintFileName, 'f', "print-file-name", false},
    {OptionId::Threads, 'j', "threads", true},
};

// A character as the user can read it in a message, even when unprintable.
std::string shown(char c)
{
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 32 && byte <= 126)
        return std::string("'") + c + "'";
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "byte %u", byte);
    return buffer;
}

SymbolSet symbolsFrom(std::string_view chars)
{
    SymbolSet set;
    for (char c : chars) {
        const auto index = symbolIndex(c);
        if (!index)
            throw UsageError(shown(c) + " is not one of the symbols that can be kept");
        set.set(static_cast<std::size_t>(*index));
    }
    return set;
}

// A whole number from 1 up; the limit only ever matters past the default floor.
std::uint64_t inflateFactorFrom(std::string_view text)
{
    std::uint64_t factor = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), factor);
    if (error != std::errc() || end != text.data() + text.size() || factor == 0)
        throw UsageError("'" + std::string(text) + "' is not a valid inflate limit factor");
    return factor;
}

void apply(CliOptions& options, OptionId id, std::string_view value)
{
    switch (id) {
    case OptionId::Width:
        options.widthText = value;
        break;
    case OptionId::MaxLines:
        options.maxLinesText = value;
        break;
    case OptionId::Symbols:
        // Several -s options add up.
        options.symbols |= symbolsFrom(value);
        break;
    case OptionId::Crlf:
        options.crlf = true;
        break;
    case OptionId::Output:
        options.outputPath = std::string(value);
        break;
    case OptionId::Inflate:
        options.inflate = true;
        break;
    case OptionId::InflateLimit:
        options.inflate = true;
        options.inflateFactor = inflateFactorFrom(value);
        break;
    case OptionId::Help:
        options.help = true;
        break;
    case OptionId::Version:
        options.version = true;
        break;
    // Strings mode
    case OptionId::Strings:
        options.strings = true;
        break;
    case OptionId::MinLength:
        options.minLengthText = std::string(value);
        break;
    case OptionId::Encoding:
        options.encodingText = std::string(value);
        break;
    case OptionId::Printable:
        options.printable = true;
        break;
    case OptionId::Radix:
        options.offsetRadix = offsetRadixNamed(value);
        if (!options.offsetRadix)
            throw UsageError("'" + std::string(value) + "' is not a radix: d, o or x");
        break;
    case OptionId::Format:
        options.formatText = std::string(value);
        break;
    // Many files
    case OptionId::Recursive:
        options.recursive = true;
        break;
    case OptionId::FollowLinks:
        options.followLinks = true;
        break;
    case OptionId::PrintFileName:
        options.printFileName = true;
        break;
    case OptionId::Threads:
        options.threadsText = std::string(value);
        break;
    }
}

const KnownOption* findLong(std::string_view name)
{
    for (const KnownOption& known : kOptions) {
        if (known.longName == name)
            return &known;
    }
    return nullptr;
}

const KnownOption* findShort(char name)
{
    for (const KnownOption& known : kOptions) {
        if (known.shortName != 0 && known.shortName == name)
            return &known;
    }
    return nullptr;
}

}  // namespace

CliOptions parseCliOptions(const std::vector<std::string_view>& args)
{
    CliOptions options;
    std::vector<std::string_view> operands;
    bool optionsEnded = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string_view arg = args[i];
        if (optionsEnded || arg == "-" || !arg.starts_with('-')) {
            operands.push_back(arg);
            continue;
        }
        if (arg == "--") {
            optionsEnded = true;
            continue;
        }
        if (arg.starts_with("--")) {
            const std::string_view body = arg.substr(2);
            const std::size_t equals = body.find('=');
            const std::string_view name = body.substr(0, equals);
            const KnownOption* known = findLong(name);
            if (!known)
                throw UsageError("unknown option '--" + std::string(name) + "'");
            if (!known->takesValue) {
                if (equals != std::string_view::npos)
                    throw UsageError("option '--" + std::string(name) + "' takes no value");
                apply(options, known->id, {});
            } else if (equals != std::string_view::npos) {
                apply(options, known->id, body.substr(equals + 1));
            } else if (i + 1 < args.size()) {
                apply(options, known->id, args[++i]);
            } else {
                throw UsageError("option '--" + std::string(name) + "' needs a value");
            }
            continue;
        }
        // One or more short options; one that takes a value takes the rest
        // of the argument, or the next argument when nothing is left.
        for (std::size_t k = 1; k < arg.size(); ++k) {
            const KnownOption* known = findShort(arg[k]);
            if (!known)
                throw UsageError("unknown option '-" + std::string(1, arg[k]) + "'");
            if (!known->takesValue) {
                apply(options, known->id, {});
                continue;
            }
            if (k + 1 < arg.size())
                apply(options, known->id, arg.substr(k + 1));
            else if (i + 1 < args.size())
                apply(options, known->id, args[++i]);
            else
                throw UsageError("option '-" + std::string(1, arg[k]) + "' needs a value");
            break;
        }
    }
    if (options.help || options.version)
        return options;
    // Strings mode: its options mean nothing to the scan, and the scan's
    // row options nothing to it.
    if (!options.strings && (options.minLengthText || options.encodingText || options.formatText ||
                             options.printable))
        throw UsageError("options -n, -e, --printable and --format need --strings");
    if (options.strings && (options.crlf || options.widthText != "80" || options.maxLinesText != "30000"))
        throw UsageError("options -w, -m and --crlf do not apply to --strings");
    if (operands.empty())
        throw UsageError("no FILE given");
    options.inputPath = operands.front();
    options.inputPaths.assign(operands.begin(), operands.end());
    return options;
}

std::string usageText()
{
    return "Usage: quarrow-scan [OPTIONS] FILE...\n"
           "       quarrow-scan --strings [-n N] [-e s|l|b|all] [--printable] [-s CHARS]\n"
           "                    [-t d|o|x] [--format=text|csv|json] [-o FILE] FILE\n"
           "Writes the readable text of FILE, one row per line. FILE - reads standard input.\n"
           "\n"
           "  -w, --width=TEXT      characters per line (default 80)\n"
           "  -m, --max-lines=TEXT  max number of lines (default 30000)\n"
           "  -s, --symbols=CHARS   symbols to keep besides letters and digits, from\n"
           "                        the 32 of: space . : @ ! # $ % ^ & * ( ) - _ = + [ ] { } | \\ / ? \" ' ; < > ~ `\n"
           "      --crlf            end rows with CR LF, like a saved result file\n"
           "  -o, --output=FILE     write the rows to FILE instead of standard output\n"
           "  -z, --inflate         look inside compressed data (zip, gzip, zlib, xz, zstd,\n"
           "                        bzip2 streams); offsets stay offsets in FILE: a\n"
           "                        compressed stream's rows and strings sit where the\n"
           "                        stream begins\n"
           "      --inflate-limit=FACTOR\n"
           "                        with -z, inflate at most FACTOR times the input\n"
           "                        size, and at least 1 GiB (default 100)\n"
           "\n"
           "      --strings         strings mode: each run of text on its own line\n"
           "  -n, --bytes=N         with --strings: drop runs shorter than N (default 4)\n"
           "  -e, --encoding=E      with --strings: s single byte (default), l UTF-16\n"
           "                        little-endian, b UTF-16 big-endian, all the three\n"
           "      --printable       with --strings: keep tab and bytes 32 to 126, like\n"
           "                        GNU strings, instead of letters, digits and -s symbols\n"
           "  -t, --radix=d|o|x     write each row's offset in FILE before it (with\n"
           "                        --strings, each string's), in decimal, octal or hex\n"
           "      --format=F        with --strings: text (default), csv or json (JSON\n"
           "                        Lines); with -z each record adds inflated_offset\n"
           "                        (within the stream's inflated bytes, empty or null\n"
           "                        for the file's own bytes) and container (file, zip,\n"
           "                        gzip or zlib)\n"
           "\n"
           "  -f, --print-file-name write each row's (string's) file name and \": \" before\n"
           "                        it; CSV and JSON records get a path field, as they do\n"
           "                        whenever several files are scanned\n"
           "  -r, --recursive       scan the files in the folders named, and in their folders\n"
           "  -L, --follow-links    with -r, follow symbolic links found in folders\n"
           "  -j, --threads=N       scan with N threads (default: one per processor); the\n"
           "                        output is the same whatever N\n"
           "\n"
           "  -h, --help            show this help\n"
           "      --version         show the version\n"
           "\n"
           "Exit status: 0 done, 1 scan or I/O error, 2 usage error or bad number,\n"
           "130 interrupted, 141 output closed by its reader.\n";
}

}  // namespace quarrow::cli
