#include "strings_cli/gnu_command_line.h"

#include "strings_cli/gnu_texts.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <getopt.h>
#include <string_view>

// From libiberty (Debian's libiberty-dev); its header clashes with the C++
// library's basename, so the one function is declared here.
extern "C" void expandargv(int* argcp, char*** argvp);
extern "C" void freeargv(char** vector);

namespace quarrow::gnu {
namespace {

constexpr int kThreads = 'j';
constexpr int kRecursive = 'r';
constexpr int kFollowLinks = 'L';

constexpr char kShortOptions[] = "adfhHn:wot:e:T:s:U:Vv0123456789" "j:rL";

const option kLongOptions[] = {
    {"all", no_argument, nullptr, 'a'},
    {"data", no_argument, nullptr, 'd'},
    {"print-file-name", no_argument, nullptr, 'f'},
    {"bytes", required_argument, nullptr, 'n'},
    {"radix", required_argument, nullptr, 't'},
    {"include-all-whitespace", no_argument, nullptr, 'w'},
    {"encoding", required_argument, nullptr, 'e'},
    {"target", required_argument, nullptr, 'T'},
    {"output-separator", required_argument, nullptr, 's'},
    {"unicode", required_argument, nullptr, 'U'},
    {"help", no_argument, nullptr, 'h'},
    {"version", no_argument, nullptr, 'v'},
    // Additions.
    {"threads", required_argument, nullptr, kThreads},
    {"recursive", no_argument, nullptr, kRecursive},
    {"follow-links", no_argument, nullptr, kFollowLinks},
    {nullptr, 0, nullptr, 0},
};

// GNU strings reads numbers with strtoul in any base C knows, keeps the low
// 32 bits and refuses trailing text.
bool readNumber(const char* text, std::uint32_t& value)
{
    char* end = nullptr;
    errno = 0;
    const unsigned long parsed = std::strtoul(text, &end, 0);
    if (end != nullptr && *end != '\0')
        return false;
    value = static_cast<std::uint32_t>(parsed);
    return true;
}

// "--t" and "--r" name --target and --radix in GNU strings; with --threads
// and --recursive added they would be ambiguous, so they are spelled out
// before getopt sees them. Only arguments getopt reads as options are
// touched: not option values, nor anything after "--".
void keepShortAbbreviations(std::vector<std::string>& args)
{
    const bool posix = std::getenv("POSIXLY_CORRECT") != nullptr;
    const auto takesValue = [](char letter) {
        const char* at = std::strchr(kShortOptions, letter);
        return at != nullptr && at[1] == ':';
    };
    for (std::size_t i = 1; i < args.size(); ++i) {
        std::string& arg = args[i];
        if (arg == "--")
            return;
        if (arg.size() < 2 || arg[0] != '-') {
            if (posix)
                return;
            continue;
        }
        if (arg[1] == '-') {
            const std::size_t equals = arg.find('=');
            const std::size_t nameLength = (equals == std::string::npos ? arg.size() : equals) - 2;
            if (nameLength == 1 && (arg[2] == 't' || arg[2] == 'r'))
                arg.replace(2, 1, arg[2] == 't' ? "target" : "radix");
            if (equals != std::string::npos)
                continue;
            // A long option that takes a value without "=" takes the next
            // argument: skip it.
            const std::string_view name = std::string_view(arg).substr(2);
            int matches = 0;
            bool needsValue = false;
            for (const option* o = kLongOptions; o->name != nullptr; ++o) {
                const std::string_view candidate = o->name;
                if (candidate == name) {
                    matches = 1;
                    needsValue = o->has_arg == required_argument;
                    break;
                }
                if (candidate.starts_with(name)) {
                    ++matches;
                    needsValue = o->has_arg == required_argument;
                }
            }
            if (matches == 1 && needsValue)
                ++i;
            continue;
        }
        for (std::size_t k = 1; k < arg.size(); ++k) {
            if (takesValue(arg[k])) {
                if (k + 1 == arg.size())
                    ++i;
                break;
            }
        }
    }
}

}  // namespace

CommandLine readCommandLine(int argc, char** argv)
{
    CommandLine line;
    line.program = argc > 0 ? argv[0] : "strings";
    Settings& s = line.settings;

    // libiberty reports its own faults (a loop of @-files) and exits, as GNU
    // strings does.
    char** const given = argv;
    expandargv(&argc, &argv);
    std::vector<std::string> args(argv, argv + argc);
    if (argv != given)
        freeargv(argv);  // a new vector of copies, once an @FILE was read
    keepShortAbbreviations(args);
    std::vector<char*> pointers;
    for (std::string& arg : args)
        pointers.push_back(arg.data());
    pointers.push_back(nullptr);
    char** av = pointers.data();

    const auto usageError = [&line] {
        line.err += usageText(line.program, false);
        line.exitStatus = 1;
        return line;
    };
    const auto fatal = [&line](const std::string& text) {
        line.err += message(line.program, text);
        line.exitStatus = 1;
        return line;
    };

    optind = 0;  // start afresh: tests read several command lines
    opterr = 1;
    int numericOption = 0;
    bool unicodeSet = false;
    for (;;) {
        const int c = getopt_long(argc, av, kShortOptions, kLongOptions, nullptr);
        if (c == -1)
            break;
        switch (c) {
        case 'a':
            s.dataOnly = false;
            break;
        case 'd':
            s.dataOnly = true;
            break;
        case 'f':
            s.printFileName = true;
            break;
        case 'H':
        case 'h':
            line.out = usageText(line.program, true);
            return line;
        case 'n':
            if (!readNumber(optarg, s.minLength))
                return fatal(std::string("invalid integer argument ") + optarg);
            break;
        case 'w':
            s.allWhitespace = true;
            break;
        case 'o':
            s.radix = 'o';
            break;
        case 't':
            if (optarg[0] == '\0' || optarg[1] != '\0' || std::strchr("odx", optarg[0]) == nullptr)
                return usageError();
            s.radix = optarg[0];
            break;
        case 'T':
            s.target = optarg;
            break;
        case 'e':
            if (optarg[0] == '\0' || optarg[1] != '\0' || std::strchr("sSbBlL", optarg[0]) == nullptr)
                return usageError();
            s.encoding = optarg[0];
            break;
        case 's':
            s.separator = optarg;
            break;
        case 'U': {
            const std::string_view a = optarg;
            if (a == "d" || a == "default")
                s.unicode = UnicodeDisplay::Default;
            else if (a == "l" || a == "locale")
                s.unicode = UnicodeDisplay::Locale;
            else if (a == "i" || a == "invalid")
                s.unicode = UnicodeDisplay::Invalid;
            else if (a == "e" || a == "escape")
                s.unicode = UnicodeDisplay::Escape;
            else if (a == "x" || a == "hex")
                s.unicode = UnicodeDisplay::Hex;
            else if (a == "h" || a == "highlight")
                s.unicode = UnicodeDisplay::Highlight;
            else
                return fatal(std::string("invalid argument to -U/--unicode: ") + optarg);
            unicodeSet = true;
            break;
        }
        case 'V':
        case 'v':
            line.out = versionText();
            return line;
        case kThreads: {
            std::uint32_t threads = 0;
            if (!readNumber(optarg, threads) || threads == 0 || threads > 1024)
                return fatal(std::string("invalid number of threads ") + optarg);
            s.threads = threads;
            break;
        }
        case kRecursive:
            s.recursive = true;
            break;
        case kFollowLinks:
            s.followLinks = true;
            break;
        case '?':
            return usageError();
        default:
            // A digit: the option is the whole argument it sits in, read
            // again once all options are in (getopt may have moved it).
            numericOption = optind;
            break;
        }
    }
    if (numericOption != 0 && !readNumber(av[numericOption - 1] + 1, s.minLength))
        return fatal(std::string("invalid integer argument ") + (av[numericOption - 1] + 1));
    if (s.minLength == 0)
        return fatal("invalid minimum string length 0");
    if (unicodeSet && s.unicode != UnicodeDisplay::Default)
        s.encoding = 'S';
    // getopt permuted the pointers, not the strings they came from.
    for (int i = optind; i < argc; ++i)
        s.operands.emplace_back(av[i]);
    line.run = true;
    return line;
}

}  // namespace quarrow::gnu
