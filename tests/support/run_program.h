#pragma once
// Runs a program of the build, quarrow-scan above all, as a child process and
// gathers what it writes: the one way the tests run the command-line scanner
// end to end. Standard output and error go to files in a fresh temporary
// folder, so output of any size never blocks the child.

#include "support/child_process.h"
#include "support/temp_file.h"

#include <chrono>
#include <string>
#include <vector>
#include <fcntl.h>
#include <unistd.h>

namespace quarrow::testing {

struct ProgramRun {
    ChildEnd end;  // end.exitCode, or end.signal
    std::string out;
    std::string err;
};

struct RunSettings {
    int stdinFd = -1;                          // -1: /dev/null
    rlim_t addressSpaceLimit = 0;              // bytes; 0 leaves the limit alone
    std::chrono::seconds hangGuard{30};        // then the child is killed (end.finished false)
};

inline ProgramRun runProgram(const std::string& program, const std::vector<std::string>& args,
                             const RunSettings& settings = {})
{
    const TempDir dir;
    const std::string outPath = (dir.path() / "stdout").string();
    const std::string errPath = (dir.path() / "stderr").string();
    const int out = ::open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    const int err = ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    ProgramRun run;
    {
        ChildProcess child(program, args, {settings.stdinFd, out, err, false, settings.addressSpaceLimit});
        run.end = child.wait(settings.hangGuard);
    }
    ::close(out);
    ::close(err);
    run.out = readWholeFile(outPath);
    run.err = readWholeFile(errPath);
    return run;
}

// The build's quarrow-scan; arguments are passed as bytes, as a shell would.
inline const std::string kQuarrowScan = std::string(QUARROW_BIN_DIR) + "/quarrow-scan";

inline ProgramRun runQuarrowScan(const std::vector<std::string>& args, const RunSettings& settings = {})
{
    return runProgram(kQuarrowScan, args, settings);
}

}  // namespace quarrow::testing
