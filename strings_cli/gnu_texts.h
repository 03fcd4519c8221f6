#pragma once
// The words quarrow-strings shares with GNU strings 2.40: its usage text and
// its messages, each with the program name first as GNU strings writes it
// (argv[0] as given, so a link named `strings` speaks as strings does).

#include <string>
#include <string_view>

namespace quarrow::gnu {

// The usage text; `forHelp` (--help on standard output) adds the options
// quarrow-strings has beyond GNU strings and the line on where to report
// bugs, while a usage error writes GNU strings' own text to standard error.
std::string usageText(std::string_view program, bool forHelp);

std::string versionText();

// "PROGRAM: TEXT\n".
std::string message(std::string_view program, std::string_view text);

// The messages about one file, by what went wrong.
std::string noSuchFile(std::string_view program, std::string_view file);
std::string couldNotLocate(std::string_view program, std::string_view file, int systemError);
std::string isADirectory(std::string_view program, std::string_view file);
std::string cannotOpen(std::string_view program, std::string_view file, int systemError);
// Folders walked with -r.
std::string cannotWalk(std::string_view program, std::string_view path, int systemError);
std::string folderLoop(std::string_view program, std::string_view path);

}  // namespace quarrow::gnu
