#pragma once
// GNU strings 2.40's command line, read the way it reads it: @FILE
// arguments expanded first (libiberty's expandargv), then the options through
// GNU getopt_long with the same option letters and long names, operands
// permuted to the end, the same quirks (a digits option -N names the minimum
// length and wins over -n; -U other than default implies -e S), and the same
// messages and exit status for a command line that cannot run. The additions
// -j/--threads, -r/--recursive and -L/--follow-links are letters and names
// GNU strings refuses, so they change nothing for its command lines.

#include <cstdint>
#include <string>
#include <vector>

namespace quarrow::gnu {

enum class UnicodeDisplay { Default, Locale, Invalid, Escape, Hex, Highlight };

struct Settings {
    bool dataOnly = false;         // -d: loaded, initialized sections only
    bool printFileName = false;    // -f
    std::uint32_t minLength = 4;   // -n, -N, --bytes
    char radix = 0;                // -t o|d|x, -o; 0 prints no offset
    bool allWhitespace = false;    // -w
    char encoding = 's';           // -e s|S|b|l|B|L
    UnicodeDisplay unicode = UnicodeDisplay::Default;  // -U
    std::string separator = "\n";  // -s
    std::string target;            // -T, accepted and not needed
    unsigned threads = 0;          // -j; 0: one per processor
    bool recursive = false;        // -r
    bool followLinks = false;      // -L
    // The operands in order; "-" is not standard input but GNU strings'
    // "scan the files after this one whole, whatever -d says".
    std::vector<std::string> operands;
};

struct CommandLine {
    bool run = false;    // false: exit with exitStatus after writing out and err
    int exitStatus = 0;
    std::string out;     // for standard output (--help, --version)
    std::string err;     // for standard error (what getopt did not write itself)
    std::string program; // argv[0], the name every message starts with
    Settings settings;
};

// Reads argv (argc entries). getopt writes its own complaints to standard
// error as it goes, as in GNU strings; everything else comes back.
CommandLine readCommandLine(int argc, char** argv);

}  // namespace quarrow::gnu
