/*
 * Builds the texts quarrow-strings prints in GNU strings' words. usageText joins fixed blocks in
 * order, with the program name in the first line and again before the targets line. message gives
 * each per-file text its "PROGRAM: " start and its line end, and joined assembles the middle of
 * that text from pieces.
 */
#include "strings_cli/gnu_texts.h"

#include <cstring>
#include <initializer_list>

namespace quarrow::gnu {
namespace {

constexpr std::string_view kOptions =
    " Display printable strings in [file(s)] (stdin by default)\n"
    " The options are:\n"
    "  -a - --all                Scan the entire file, not just the data section [default]\n"
    "  -d --data                 Only scan the data sections in the file\n"
    "  -f --print-file-name      Print the name of the file before each string\n"
    "  -n <number>               Locate & print any sequence of at least <number>\n"
    "    --bytes=<number>         displayable characters.  (The default is 4).\n"
    "  -t --radix={o,d,x}        Print the location of the string in base 8, 10 or 16\n"
    "  -w --include-all-whitespace Include all whitespace as valid string characters\n"
    "  -o                        An alias for --radix=o\n"
    "  -T --target=<BFDNAME>     Specify the binary file format\n"
    "  -e --encoding={s,S,b,l,B,L} Select character size and endianness:\n"
    "                            s = 7-bit, S = 8-bit, {b,l} = 16-bit, {B,L} = 32-bit\n"
    "  --unicode={default|show|invalid|hex|escape|highlight}\n"
    "  -U {d|s|i|x|e|h}          Specify how to treat UTF-8 encoded unicode characters\n"
    "  -s --output-separator=<string> String used to separate strings in output.\n";

// Listed only for --help, between the shared options and kEnd, so a usage error prints the same
// text as GNU strings.
constexpr std::string_view kAdditions =
    "  -j --threads=<number>     Scan with <number> threads (default: one per processor)\n"
    "  -r --recursive            Scan the files in folders, and in their folders\n"
    "  -L --follow-links         With -r, follow symbolic links found in folders\n";

constexpr std::string_view kEnd =
    "  @<file>                   Read options from <file>\n"
    "  -h --help                 Display this information\n"
    "  -v -V --version           Print the program's version number\n";

// Appended straight after the program name, so for a program named strings it reads "strings:
// supported targets: ...".
constexpr std::string_view kTargets =
    ": supported targets: elf64-x86-64 elf32-i386 elf32-iamcu elf32-x86-64 pei-i386 pe-x86-64 pei-x86-64 "
    "elf64-little elf64-big elf32-little elf32-big pe-bigobj-x86-64 pe-i386 pdb srec symbolsrec verilog "
    "tekhex binary ihex plugin\n";

}  // namespace

// For program "strings" and forHelp false, the text is "Usage: strings [option(s)] [file(s)]",
// then kOptions, then kEnd, then "strings: supported targets: ...". --help also gets kAdditions
// after kOptions and the bug line at the end.
std::string usageText(std::string_view program, bool forHelp)
{
    std::string text = "Usage: ";
    text.append(program);
    text += " [option(s)] [file(s)]\n";
    text.append(kOptions);
    if (forHelp)
        text.append(kAdditions);
    text.append(kEnd);
    text.append(program);
    text.append(kTargets);
    if (forHelp)
        text += "Report bugs to <https://sourceware.org/bugzilla/>\n";
    return text;
}

std::string versionText()
{
    // QUARROW_VERSION is pasted between the literals, so it has to expand to a string literal.
    return "quarrow-strings " QUARROW_VERSION " (the command line of GNU strings 2.40)\n"
           "This program is free software; you may redistribute it under the terms of\n"
           "the GNU General Public License version 3 or (at your option) any later version.\n"
           "This program has absolutely no warranty.\n";
}

// message("strings", "x") gives "strings: x\n".
std::string message(std::string_view program, std::string_view text)
{
    std::string line(program);
    line += ": ";
    line.append(text);
    line += '\n';
    return line;
}

namespace {

// Joins pieces into one message (one append each, no temporaries).
std::string joined(std::initializer_list<std::string_view> pieces)
{
    std::string text;
    for (std::string_view piece : pieces)
        text.append(piece);
    return text;
}

}  // namespace

std::string noSuchFile(std::string_view program, std::string_view file)
{
    // File "a.out" gives "strings: 'a.out': No such file\n".
    return message(program, joined({"'", file, "': No such file"}));
}

std::string couldNotLocate(std::string_view program, std::string_view file, int systemError)
{
    return message(program, joined({"Warning: could not locate '", file, "'.  reason: ", std::strerror(systemError)}));
}

std::string isADirectory(std::string_view program, std::string_view file)
{
    return message(program, joined({"Warning: '", file, "' is a directory"}));
}

std::string cannotOpen(std::string_view program, std::string_view file, int systemError)
{
    // Unlike the warnings above, this is just the file name, a colon and the system's text for
    // systemError, with no quotes.
    return message(program, joined({file, ": ", std::strerror(systemError)}));
}

std::string cannotWalk(std::string_view program, std::string_view path, int systemError)
{
    // A folder that -r cannot read is reported in the same form as a file that cannot be opened.
    return cannotOpen(program, path, systemError);
}

std::string folderLoop(std::string_view program, std::string_view path)
{
    // Uses a lower-case "warning", unlike couldNotLocate and isADirectory.
    return message(program, joined({"warning: ", path, ": recursive directory loop"}));
}

}  // namespace quarrow::gnu
