// The built window program answers --help, --version and a bad command line
// on its standard streams and exits, without a display: the X11 platform is
// forced with no X server named, so creating the application would abort.
#include "app/command_line.h"
#include "support/child_process.h"
#include "support/temp_file.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ostream>
#include <string>
#include <vector>

namespace quarrow {
namespace {

using testing::ChildEnd;
using testing::ChildProcess;
using testing::readWholeFile;
using testing::TempDir;

const std::string kProgram = std::string(QUARROW_BIN_DIR) + "/quarrow";

struct Answer {
    const char* name;
    std::vector<std::string> args;
    int exitCode;
    std::string out;
    std::string err;
};

std::vector<Answer> answers()
{
    const std::string usage = app::usageLine();
    return {
        {"help", {"--help"}, 0, app::helpText(), ""},
        {"short_help_with_a_file", {"-h", "some.exe"}, 0, app::helpText(), ""},
        {"version", {"--version"}, 0, "quarrow " QUARROW_VERSION "\n", ""},
        {"unknown_option", {"--bogus"}, 2, "", "quarrow: unknown option '--bogus'\n" + usage},
        {"unknown_option_after_help", {"--help", "-q"}, 2, "", "quarrow: unknown option '-q'\n" + usage},
        {"two_files", {"a", "b"}, 2, "", "quarrow: only one FILE can be opened, 'b' is one too many\n" + usage},
    };
}

// Test names show the case's name, not its bytes.
void PrintTo(const Answer& c, std::ostream* os)
{
    *os << c.name;
}

class QuarrowStart : public ::testing::TestWithParam<Answer> {
protected:
    static void SetUpTestSuite()
    {
        ::setenv("QT_QPA_PLATFORM", "xcb", 1);
        ::unsetenv("DISPLAY");
        ::unsetenv("WAYLAND_DISPLAY");
    }
};

TEST_P(QuarrowStart, AnswersWithoutAWindow)
{
    const Answer& a = GetParam();
    TempDir dir;
    const std::string outPath = (dir.path() / "stdout").string();
    const std::string errPath = (dir.path() / "stderr").string();
    const int out = ::open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int err = ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ChildEnd end;
    {
        ChildProcess child(kProgram, a.args, {-1, out, err});
        end = child.wait();
    }
    ::close(out);
    ::close(err);
    ASSERT_TRUE(end.finished);
    EXPECT_EQ(end.signal, 0);
    EXPECT_EQ(end.exitCode, a.exitCode);
    EXPECT_EQ(readWholeFile(outPath), a.out);
    EXPECT_EQ(readWholeFile(errPath), a.err);
}

INSTANTIATE_TEST_SUITE_P(Cases, QuarrowStart, ::testing::ValuesIn(answers()),
                         [](const auto& param) { return std::string(param.param.name); });

}  // namespace
}  // namespace quarrow
