#pragma once
// Runs a program with a chosen argv[0], working folder, environment and
// standard input, optionally as the unprivileged user nobody, and collects
// its standard output, standard error and exit status: for comparing two
// programs that name themselves in their messages.

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <grp.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "support/child_process.h"

namespace quarrow::testing {

struct Launch {
    std::string argv0;
    std::string folder;               // working folder
    std::string stdinPath;            // empty: /dev/null
    std::vector<std::string> environment;  // "NAME=VALUE" added to the test's own
    bool asNobody = false;            // run as uid and gid 65534, without groups
};

struct Finished {
    bool finished = false;  // false when it outlived the hang guard
    int exitCode = -1;
    int signal = 0;
    std::string out;
    std::string err;
};

inline Finished runNamed(const std::string& program, const std::vector<std::string>& args, const Launch& launch,
                         const std::string& scratch, std::chrono::seconds hangGuard = std::chrono::seconds(60))
{
    const std::string outPath = scratch + "/.stdout";
    const std::string errPath = scratch + "/.stderr";
    const int out = ::open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    const int err = ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    const int in = ::open(launch.stdinPath.empty() ? "/dev/null" : launch.stdinPath.c_str(), O_RDONLY | O_CLOEXEC);
    std::vector<std::string> argvStrings{launch.argv0.empty() ? program : launch.argv0};
    argvStrings.insert(argvStrings.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& a : argvStrings)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    // Opened before the child becomes nobody: the build folder may sit in a
    // folder only its owner can enter (mktemp -d makes them 0700), and
    // running the opened program needs no way through its parents.
    const int programFd = launch.asNobody ? ::open(program.c_str(), O_RDONLY | O_CLOEXEC) : -1;
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(in, STDIN_FILENO);
        ::dup2(out, STDOUT_FILENO);
        ::dup2(err, STDERR_FILENO);
        ::signal(SIGPIPE, SIG_DFL);
        if (!launch.folder.empty() && ::chdir(launch.folder.c_str()) != 0)
            ::_exit(126);
        for (const std::string& setting : launch.environment)
            ::putenv(const_cast<char*>(setting.c_str()));
        if (launch.asNobody && (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0))
            ::_exit(125);
        if (launch.asNobody)
            ::fexecve(programFd, argv.data(), environ);
        else
            ::execv(program.c_str(), argv.data());
        ::_exit(127);
    }
    if (programFd >= 0)
        ::close(programFd);
    ::close(in);
    ::close(out);
    ::close(err);
    Finished result;
    const auto deadline = std::chrono::steady_clock::now() + hangGuard;
    int status = 0;
    for (;;) {
        if (::waitpid(pid, &status, WNOHANG) == pid)
            break;
        if (std::chrono::steady_clock::now() > deadline) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
            return result;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    result.finished = true;
    if (WIFEXITED(status))
        result.exitCode = WEXITSTATUS(status);
    else if (WIFSIGNALED(status))
        result.signal = WTERMSIG(status);
    result.out = readWholeFile(outPath);
    result.err = readWholeFile(errPath);
    return result;
}

}  // namespace quarrow::testing
