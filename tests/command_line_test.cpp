// The window program's command line: what each argument list starts with,
// and which ones are refused before any window exists.
#include "app/command_line.h"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace quarrow::app {
namespace {

// The expected StartOptions fields for one argument list; file is empty when no FILE is given.
struct Accepted {
    const char* name;
    QStringList args;
    bool help;
    bool version;
    std::optional<QString> file;
};

// Options may come after the file, and after "--" every argument is a file name, even "--version".
const std::vector<Accepted> kAccepted = {
    {"nothing", {}, false, false, std::nullopt},
    {"short_help", {"-h"}, true, false, std::nullopt},
    {"long_help", {"--help"}, true, false, std::nullopt},
    {"version", {"--version"}, false, true, std::nullopt},
    {"file", {"core.1234"}, false, false, QString("core.1234")},
    {"file_with_spaces_and_letters_beyond_ascii", {"/tmp/Ünïcode dir/a b.exe"}, false, false,
     QString("/tmp/Ünïcode dir/a b.exe")},
    {"dash_is_a_file_name", {"-"}, false, false, QString("-")},
    {"file_after_double_dash_may_look_like_an_option", {"--", "--version"}, false, false, QString("--version")},
    {"options_after_the_file", {"a.out", "--version"}, false, true, QString("a.out")},
    {"help_and_version_together", {"--version", "-h"}, true, true, std::nullopt},
};

// Test names show the case's name, not its bytes.
void PrintTo(const Accepted& c, std::ostream* os)
{
    *os << c.name;
}

class AcceptedCommandLine : public ::testing::TestWithParam<Accepted> {};

// Only help, version and file are compared.
TEST_P(AcceptedCommandLine, ReadsIntoStartOptions)
{
    const Accepted& c = GetParam();
    const StartOptions options = parseStartOptions(c.args);
    EXPECT_EQ(options.help, c.help);
    EXPECT_EQ(options.version, c.version);
    EXPECT_EQ(options.file, c.file);
}

// The case's name becomes the test's name, so case names use only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Cases, AcceptedCommandLine, ::testing::ValuesIn(kAccepted),
                         [](const auto& param) { return std::string(param.param.name); });

struct Refused {
    const char* name;
    QStringList args;
    const char* message;
};

// Arguments that parseStartOptions must reject, each with the exact message it throws.
const std::vector<Refused> kRefused = {
    {"unknown_long_option", {"--bogus"}, "unknown option '--bogus'"},
    {"unknown_short_option", {"-x"}, "unknown option '-x'"},
    {"short_options_do_not_combine", {"-hh"}, "unknown option '-hh'"},
    {"flag_with_a_value", {"--help=yes"}, "unknown option '--help=yes'"},
    // Qt's own options are not passed on: the window has no use for them.
    {"qt_platform_option", {"-platform", "xcb"}, "unknown option '-platform'"},
    {"two_files", {"a.bin", "b.bin"}, "only one FILE can be opened, 'b.bin' is one too many"},
    {"two_files_after_double_dash", {"--", "a.bin", "-b"}, "only one FILE can be opened, '-b' is one too many"},
};

void PrintTo(const Refused& c, std::ostream* os)
{
    *os << c.name;
}

class RefusedCommandLine : public ::testing::TestWithParam<Refused> {};

TEST_P(RefusedCommandLine, NamesTheFault)
{
    const Refused& c = GetParam();
    // Only StartUsageError is caught; any other exception escapes and fails the test.
    try {
        parseStartOptions(c.args);
        FAIL() << "accepted";
    } catch (const StartUsageError& e) {
        EXPECT_STREQ(e.what(), c.message);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, RefusedCommandLine, ::testing::ValuesIn(kRefused),
                         [](const auto& param) { return std::string(param.param.name); });

TEST(ArgumentsOf, SkipsTheProgramNameAndDecodesUtf8Paths)
{
    // Writable arrays, in the form main receives them.
    char program[] = "quarrow";
    char file[] = "/tmp/\xc3\x9c.bin";  // Ü in UTF-8
    char* argv[] = {program, file, nullptr};
    // With an argc of 2, argv[0] is dropped and the UTF-8 bytes become one QString.
    EXPECT_EQ(argumentsOf(2, argv), QStringList{QString("/tmp/Ü.bin")});
}

}  // namespace
}  // namespace quarrow::app
