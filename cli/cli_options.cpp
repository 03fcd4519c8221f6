#include "cli_options.h"

#include <cstdio>

namespace quarrow::cli {
namespace {

enum class OptionId { Width, MaxLines, Symbols, Crlf, Output, Radix, Help, Version };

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
    {OptionId::Radix, 't', "radix", true},
    {OptionId::Help, 'h', "help", false},
    {OptionId::Version, 0, "version", false},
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
    case OptionId::Radix:
        options.offsetRadix = offsetRadixNamed(value);
        if (!options.offsetRadix)
            throw UsageError("'" + std::string(value) + "' is not a radix: d, o or x");
        break;
    case OptionId::Help:
        options.help = true;
        break;
    case OptionId::Version:
        options.version = true;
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
    if (operands.empty())
        throw UsageError("no FILE given");
    if (operands.size() > 1)
        throw UsageError("only one FILE can be scanned, '" + std::string(operands[1]) + "' is one too many");
    options.inputPath = operands.front();
    return options;
}

std::string usageText()
{
    return "Usage: quarrow-scan [OPTIONS] FILE\n"
           "Writes the readable text of FILE, one row per line. FILE - reads standard input.\n"
           "\n"
           "  -w, --width=TEXT      characters per line (default 80)\n"
           "  -m, --max-lines=TEXT  max number of lines (default 30000)\n"
           "  -s, --symbols=CHARS   symbols to keep besides letters and digits, from\n"
           "                        the 32 of: space . : @ ! # $ % ^ & * ( ) - _ = + [ ] { } | \\ / ? \" ' ; < > ~ `\n"
           "      --crlf            end rows with CR LF, like a saved result file\n"
           "  -o, --output=FILE     write the rows to FILE instead of standard output\n"
           "  -t, --radix=d|o|x     write each row's offset in FILE before it, in\n"
           "                        decimal, octal or hex\n"
           "  -h, --help            show this help\n"
           "      --version         show the version\n"
           "\n"
           "Exit status: 0 done, 1 scan or I/O error, 2 usage error or bad number,\n"
           "130 interrupted, 141 output closed by its reader.\n";
}

}  // namespace quarrow::cli
