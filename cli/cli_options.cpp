/*
 * Turns quarrow-scan's arguments into CliOptions, checks which modes and options may go together,
 * and builds the help text, the charset list and the session settings. kOptions is the one table
 * of known options: findLong and findShort look names up in it, and apply() stores each option in
 * its CliOptions field. Parsing looks ahead once, before the main loop, for a --strings ahead of
 * any lone "--", because that changes what -w means. The loop then sorts arguments into options
 * and operands. The checks that follow run only when no help or version output was asked for.
 * Every refusal is thrown as UsageError.
 */
#include "cli/cli_options.h"

#include "parallel/job_runner.h"
#include "text/charsets.h"

#include <algorithm>
#include <charconv>
#include <cstdio>

namespace quarrow::cli {
namespace {

// Each kOptions row names one of these and apply() has a case for each, so a new option needs an
// id, a row and a case.
enum class OptionId {
    Width, MaxLines, Symbols, Crlf, Output, LookInside, DecodeLimit, Help, Version, Image, MapFiles,
    // Strings mode
    Strings, MinLength, Encoding, Printable, Radix, Format, Unicode, AllWhitespace, OutputSeparator,
    Charset, Script, KeepNoise,
    // Find mode
    Find, Histogram,
    // Many files
    Recursive, FollowLinks, PrintFileName, Threads,
};

struct KnownOption {
    OptionId id;
    char shortName;  // 0 when there is none
    std::string_view longName;
    // When true, the value comes after '=', from the rest of a short-option cluster or from the
    // next argument; when false, a '--name=value' form is refused.
    bool takesValue;
};

// Searched in order and the first match wins; each short letter appears in one row only, and 'w'
// is redirected in strings mode by findShort.
constexpr KnownOption kOptions[] = {
    {OptionId::Width, 'w', "width", true},
    {OptionId::MaxLines, 'm', "max-lines", true},
    {OptionId::Symbols, 's', "symbols", true},
    {OptionId::Crlf, 0, "crlf", false},
    {OptionId::Output, 'o', "output", true},
    {OptionId::LookInside, 'z', "inflate", false},
    {OptionId::DecodeLimit, 0, "inflate-limit", true},
    {OptionId::Help, 'h', "help", false},
    {OptionId::Version, 0, "version", false},
    {OptionId::Image, 0, "image", false},
    {OptionId::MapFiles, 0, "map-files", false},
    // Strings mode
    {OptionId::Strings, 0, "strings", false},
    {OptionId::MinLength, 'n', "bytes", true},
    {OptionId::Encoding, 'e', "encoding", true},
    {OptionId::Printable, 0, "printable", false},
    {OptionId::Radix, 't', "radix", true},
    {OptionId::Format, 0, "format", true},
    {OptionId::Unicode, 'U', "unicode", true},
    // -w is --width for the rows and GNU's -w with --strings, see below.
    {OptionId::AllWhitespace, 0, "include-all-whitespace", false},
    {OptionId::OutputSeparator, 0, "output-separator", true},
    {OptionId::Charset, 0, "charset", true},
    {OptionId::Script, 0, "script", true},
    {OptionId::KeepNoise, 0, "keep-noise", false},
    // Find mode
    {OptionId::Find, 0, "find", true},
    {OptionId::Histogram, 0, "histogram", false},
    // Many files
    {OptionId::Recursive, 'r', "recursive", false},
    {OptionId::FollowLinks, 'L', "follow-links", false},
    {OptionId::PrintFileName, 'f', "print-file-name", false},
    {OptionId::Threads, 'j', "threads", true},
};

// The items of a comma-separated list.
std::vector<std::string> listItems(std::string_view list)
{
    // Empty items are kept: "a,,b" gives a, an empty item and b; "a," ends with an empty item; an
    // empty list gives one empty item.
    std::vector<std::string> items;
    std::size_t start = 0;
    for (;;) {
        const std::size_t comma = list.find(',', start);
        // When no comma is left, comma is npos and npos - start is still huge, so substr takes the
        // rest of the list.
        items.emplace_back(list.substr(start, comma - start));
        if (comma == std::string_view::npos)
            return items;
        start = comma + 1;
    }
}

// A character as the user can read it in a message, even when unprintable.
std::string shown(char c)
{
    const auto byte = static_cast<unsigned char>(c);
    // Bytes 32 to 126 are printable ASCII and are shown quoted; any other byte is named by its
    // number, a tab as "byte 9", so the message stays readable.
    if (byte >= 32 && byte <= 126)
        return std::string("'") + c + "'";
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "byte %u", byte);
    return buffer;
}

// Every character of one -s value must be a keepable symbol; one that is not refuses the whole
// value.
SymbolSet symbolsFrom(std::string_view chars)
{
    SymbolSet set;
    for (char c : chars) {
        const auto index = symbolIndex(c);
        if (!index)
            throw UsageError(shown(c) + " is not one of the symbols that can be kept");
        // The symbol's index is its bit in the set; a repeated symbol sets the same bit again.
        set.set(static_cast<std::size_t>(*index));
    }
    return set;
}

// A whole number from 1 up; the limit only ever matters past the default floor.
std::uint64_t decodeLimitFactorFrom(std::string_view text)
{
    std::uint64_t factor = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), factor);
    // Anything past the digits, a leading sign or space, or zero is refused: "100x" leaves end
    // short of the text, "-1" does not parse as unsigned, and a number above 2^64-1 reports out of
    // range.
    if (error != std::errc() || end != text.data() + text.size() || factor == 0)
        throw UsageError("'" + std::string(text) + "' is not a valid inflate limit factor");
    return factor;
}

void apply(CliOptions& options, OptionId id, std::string_view value)
{
    // Width, max lines, -n, -e, --format, -U and -j are only stored as text here; -s, -t and
    // --inflate-limit are the only values checked while parsing.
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
        // A later -o replaces an earlier one, as every other single-value option does.
        options.outputPath = std::string(value);
        break;
    case OptionId::LookInside:
        options.lookInside = true;
        break;
    case OptionId::DecodeLimit:
        // --inflate-limit turns on -z by itself, so it needs no -z beside it.
        options.lookInside = true;
        options.decodeLimitFactor = decodeLimitFactorFrom(value);
        break;
    case OptionId::Help:
        options.help = true;
        break;
    case OptionId::Version:
        options.version = true;
        break;
    case OptionId::Image:
        options.image = true;
        break;
    case OptionId::MapFiles:
        options.mapFiles = true;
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
        // An unknown radix name gives an empty result, refused just below.
        options.offsetRadix = offsetRadixNamed(value);
        if (!options.offsetRadix)
            throw UsageError("'" + std::string(value) + "' is not a radix: d, o or x");
        break;
    case OptionId::Format:
        options.formatText = std::string(value);
        break;
    case OptionId::Unicode:
        options.unicodeText = std::string(value);
        break;
    case OptionId::AllWhitespace:
        options.allWhitespace = true;
        break;
    case OptionId::OutputSeparator:
        options.outputSeparator = std::string(value);
        break;
    case OptionId::Charset:
        // "help" is also kept as an item, but parseCliOptions returns right after the loop when
        // charsetHelp is set, so no FILE is needed to list charsets.
        if (value == "help")
            options.charsetHelp = true;
        // Items of one value and of repeated --charset options all add up in order; --script works
        // the same way.
        for (std::string& item : listItems(value))
            options.charsetTexts.push_back(std::move(item));
        break;
    case OptionId::Script:
        for (std::string& item : listItems(value))
            options.scriptTexts.push_back(std::move(item));
        break;
    case OptionId::KeepNoise:
        options.keepNoise = true;
        break;
    // Find mode
    case OptionId::Find:
        options.findText = std::string(value);
        break;
    case OptionId::Histogram:
        options.histogram = true;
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
    // Names must match whole, so a shortened name such as --wid is unknown.
    for (const KnownOption& known : kOptions) {
        if (known.longName == name)
            return &known;
    }
    return nullptr;
}

const KnownOption* findShort(char name, bool stringsMode)
{
    // With --strings, -w is GNU strings' -w; the rows' width does not apply.
    if (name == 'w' && stringsMode)
        return findLong("include-all-whitespace");
    for (const KnownOption& known : kOptions) {
        // Rows whose shortName is 0 have no short form and are passed over.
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
    // Only arguments before a lone "--" can turn on strings mode; a "--strings" after it is a FILE
    // name.
    const auto ending = std::find(args.begin(), args.end(), std::string_view("--"));
    // Found ahead of the loop because -w may come before --strings: in "-w --strings f", -w is
    // still read as --include-all-whitespace.
    const bool stringsMode = std::find(args.begin(), ending, std::string_view("--strings")) != ending;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string_view arg = args[i];
        // A lone "-" is standard input, and after "--" every argument is an operand even if it
        // starts with '-'; operands may sit anywhere among the options and keep their order.
        if (optionsEnded || arg == "-" || !arg.starts_with('-')) {
            operands.push_back(arg);
            continue;
        }
        if (arg == "--") {
            // The "--" itself is not kept as an operand.
            optionsEnded = true;
            continue;
        }
        if (arg.starts_with("--")) {
            const std::string_view body = arg.substr(2);
            // The split is at the first '=', so the value may hold '=' and may be empty:
            // --output-separator= stores an empty separator.
            const std::size_t equals = body.find('=');
            const std::string_view name = body.substr(0, equals);
            const KnownOption* known = findLong(name);
            if (!known)
                throw UsageError("unknown option '--" + std::string(name) + "'");
            if (!known->takesValue) {
                // A flag given a value, such as --crlf=yes, is refused rather than ignored.
                if (equals != std::string_view::npos)
                    throw UsageError("option '--" + std::string(name) + "' takes no value");
                apply(options, known->id, {});
            } else if (equals != std::string_view::npos) {
                apply(options, known->id, body.substr(equals + 1));
            } else if (i + 1 < args.size()) {
                // The next argument is taken whatever it looks like, so "--output -n" writes to a
                // file named -n.
                apply(options, known->id, args[++i]);
            } else {
                throw UsageError("option '--" + std::string(name) + "' needs a value");
            }
            continue;
        }
        // One or more short options; one that takes a value takes the rest
        // of the argument, or the next argument when nothing is left.
        for (std::size_t k = 1; k < arg.size(); ++k) {
            // Looked up by mode: with --strings, -w resolves to the include-all-whitespace row,
            // which takes no value.
            const KnownOption* known = findShort(arg[k], stringsMode);
            if (!known)
                throw UsageError("unknown option '-" + std::string(1, arg[k]) + "'");
            // Flags in a cluster such as -rf are each applied, and the loop goes on to the next
            // letter.
            if (!known->takesValue) {
                apply(options, known->id, {});
                continue;
            }
            // The rest of the argument is the value whatever it holds: -n8 gives "8" and -s.:
            // gives ".:"; in "-rn 8", -r applies and -n takes 8 from the next argument.
            if (k + 1 < arg.size())
                apply(options, known->id, arg.substr(k + 1));
            else if (i + 1 < args.size())
                apply(options, known->id, args[++i]);
            else
                throw UsageError("option '-" + std::string(1, arg[k]) + "' needs a value");
            // A value ends the cluster, since it used up the rest of this argument or the next
            // one.
            break;
        }
    }
    // Help, version and the two help lists need no FILE and no valid mix of options, so they
    // return before every check.
    if (options.help || options.version || options.charsetHelp || options.findText == "help")
        return options;
    // Find mode reads strings as the strings mode does, with the characters
    // of --printable; it is a mode of its own.
    if (options.findText) {
        // Find mode is its own mode and shuts out strings mode.
        if (options.strings)
            throw UsageError("options --find and --strings cannot be used together");
        // Only a non-empty set is refused, so an -s whose value is empty passes.
        if (options.symbols.any())
            throw UsageError("option -s does not apply to --find, which reads tab and bytes 32 to 126");
        // Width and max lines count as given only when their text differs from the defaults, so an
        // explicit -w 80 or -m 30000 is accepted.
        if (options.crlf || options.widthText != "80" || options.maxLinesText != "30000")
            throw UsageError("options -w, -m and --crlf do not apply to --find");
    } else if (options.histogram) {
        // --histogram is refused without --find; with it, nothing more is checked here.
        throw UsageError("option --histogram needs --find");
    }
    // Strings mode: its options mean nothing to the scan, and the scan's
    // row options nothing to it.
    if (!options.strings && !options.findText &&
        (options.minLengthText || options.encodingText || options.formatText || options.printable))
        throw UsageError("options -n, -e, -U, --printable, --format and the other strings options need --strings");
    // These two belong to strings mode alone, so unlike the options above --find does not excuse
    // them; outside strings mode -w is the width, so only the long name can set allWhitespace
    // here.
    if (!options.strings && (options.allWhitespace || options.outputSeparator))
        throw UsageError("options -n, -e, -U, --printable, --format and the other strings options need --strings");
    // The find mode reads the runs of -U and --charset too.
    if (!options.strings && !options.findText &&
        (options.unicodeText || !options.charsetTexts.empty() || !options.scriptTexts.empty() || options.keepNoise))
        throw UsageError("options -n, -e, -U, --printable, --format and the other strings options need --strings");
    // The message names --width because with --strings a short -w never reaches widthText.
    if (options.strings && (options.crlf || options.widthText != "80" || options.maxLinesText != "30000"))
        throw UsageError("options --width, -m and --crlf do not apply to --strings");
    // Checked only after the mode rules, so a wrong mix of options is reported before a missing
    // FILE.
    if (operands.empty())
        throw UsageError("no FILE given");
    // The first operand is inputPath; inputPaths holds every operand, the first included.
    options.inputPath = operands.front();
    options.inputPaths.assign(operands.begin(), operands.end());
    // An image and its file map are read from a named FILE, so "-" is refused for both.
    if ((options.image || options.mapFiles) && options.inputPath == "-")
        throw UsageError("--image and --map-files read a FILE, not standard input");
    // Find mode and disk images read one FILE, on one thread; a plain file
    // mapped to its files may be read in pages on several (-j).
    const bool severalFiles =
        operands.size() > 1 || options.recursive || options.followLinks || options.printFileName;
    // -j alone counts against --find and --image but not against --map-files, which may read one
    // file in pages on several threads; more than one FILE, -r, -L or -f rule out all three.
    if (((severalFiles || options.threadsText) && (options.findText || options.image)) ||
        (severalFiles && options.mapFiles))
        throw UsageError("options --find, --image and --map-files take one FILE, without -r, -L, -f or -j");
    return options;
}

std::string charsetListText()
{
    std::string text = "Charsets for --charset (a name, or any label after it):\n";
    // One line per charset, in the order charsets() gives: two spaces, the name, then each other
    // label after a space.
    for (const Charset& charset : charsets()) {
        text.append("  ").append(charset.name);
        for (std::string_view label : charset.labels) {
            // A label equal to the name is skipped, so the name is printed once.
            if (label != charset.name)
                text.append(" ").append(label);
        }
        text.append("\n");
    }
    return text;
}

std::string usageText()
{
    // One literal built from adjacent strings; its option list and rules restate kOptions and the
    // refusals in parseCliOptions, so a change to either belongs here too. "\\" prints one
    // backslash.
    return "Usage: quarrow-scan [OPTIONS] FILE...\n"
           "       quarrow-scan --strings [-n N] [-e s|S|l|b|L|B|all] [--printable] [-s CHARS]\n"
           "                    [-U MODE] [-w] [-t d|o|x] [--format=text|csv|json]\n"
           "                    [--output-separator=TEXT] [--charset=LABEL[,...]]\n"
           "                    [--script=NAME[,...]] [--keep-noise] [-o FILE] FILE...\n"
           "       quarrow-scan --find=KINDS|all|help [--histogram] [-n N] [-e s|l|b|all]\n"
           "                    [-U MODE] [--charset=LABEL[,...]] [-t d|o|x]\n"
           "                    [--format=text|csv|json] [-z] [-o FILE] FILE\n"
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
           "      --image           read FILE as a disk image's media: raw, split raw\n"
           "                        (FILE.001, FILE.002, ...) or EWF (E01, Ex01)\n"
           "      --map-files       name the file holding each row, string and find in the\n"
           "                        image's file systems: volume, state (allocated,\n"
           "                        deleted, unallocated, slack, metadata), offset in\n"
           "                        the file and path, after the offset; an EWF image\n"
           "                        is read as one\n"
           "\n"
           "      --strings         strings mode: each run of text on its own line\n"
           "  -n, --bytes=N         with --strings: drop runs shorter than N (default 4)\n"
           "  -e, --encoding=E      with --strings: s single byte (default), l UTF-16\n"
           "                        little-endian, b UTF-16 big-endian, all the three;\n"
           "                        as GNU strings: S 8-bit bytes, L and B 32-bit\n"
           "                        little- and big-endian\n"
           "      --printable       with --strings: keep tab and bytes 32 to 126, like\n"
           "                        GNU strings, instead of letters, digits and -s symbols\n"
           "  -U, --unicode=MODE    with --strings, as GNU strings -U: UTF-8 sequences are\n"
           "                        characters of the single-byte runs, shown as found\n"
           "                        (default: not looked at; locale: their first byte,\n"
           "                        hex: <0x...>, escape: \\uXXXX, highlight: escape in\n"
           "                        red on a terminal) or ending runs (invalid); d l x\n"
           "                        e h i for short; with -e all, l and b stay\n"
           "  -w, --include-all-whitespace\n"
           "                        with --strings: newline, vertical tab, form feed and\n"
           "                        carriage return count as characters too\n"
           "  -t, --radix=d|o|x     write each row's offset in FILE before it (with\n"
           "                        --strings, each string's), in decimal, octal or hex\n"
           "      --output-separator=TEXT\n"
           "                        with --strings: end each string with TEXT, not a newline\n"
           "      --format=F        with --strings: text (default), csv or json (JSON\n"
           "                        Lines); with -z each record adds inflated_offset\n"
           "                        (within the stream's inflated bytes, empty or null\n"
           "                        for the file's own bytes) and container (file, zip,\n"
           "                        gzip, zlib, xz, zstd or bzip2); with --charset or\n"
           "                        -U, script; with --map-files volume, volume_start,\n"
           "                        fs_path, fs_offset and fs_state\n"
           "      --charset=LABEL[,LABEL...]\n"
           "                        with --strings: find text in these charsets (WHATWG\n"
           "                        labels: utf-8, utf-16le, windows-1251, shift_jis...;\n"
           "                        --charset=help lists them), written as UTF-8; a\n"
           "                        character is any Unicode letter, mark, number,\n"
           "                        punctuation, symbol, space or tab; -n counts\n"
           "                        characters; without -e, no s, l or b runs\n"
           "      --script=NAME[,NAME...]\n"
           "                        with --charset: keep the runs written in these\n"
           "                        Unicode scripts (Cyrillic, Greek, Han, Hangul...)\n"
           "      --keep-noise      with --charset: report every run, also those the\n"
           "                        noise rule takes for random bytes\n"
           "\n"
           "      --find=KINDS      find mode: addresses, names, keys and numbers in the\n"
           "                        strings (tab and bytes 32 to 126, all encodings\n"
           "                        unless -e says), one per line: [offset] kind value;\n"
           "                        KINDS is all or names joined by commas,\n"
           "                        --find=help lists them; -n, -e, -t, --format and -z\n"
           "                        apply (CSV and JSON records: offset, kind, value,\n"
           "                        encoding, with -z inflated_offset and container,\n"
           "                        then detail); -U and --charset read those runs\n"
           "                        too, a find's offset its first byte in FILE\n"
           "      --histogram       with --find: each kind's distinct values with their\n"
           "                        counts, most frequent first, instead of the finds;\n"
           "                        with --map-files, the files holding each value\n"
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

SessionSettings sessionSettings(const CliOptions& options)
{
    SessionSettings settings;
    // Without -z, lookInside stays empty and no inflate settings exist.
    if (options.lookInside) {
        settings.lookInside.emplace();
        // --inflate-limit replaces the factor; otherwise the value the freshly made lookInside
        // already holds is kept.
        settings.lookInside->factor = options.decodeLimitFactor.value_or(settings.lookInside->factor);
        // Every core by default, as -j: the streams are decoded ahead on the others.
        settings.lookInside->helperThreads = availableProcessors() - 1;
    }
    return settings;
}

}  // namespace quarrow::cli
