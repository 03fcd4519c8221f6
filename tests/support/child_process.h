#pragma once
// Runs a program of the build as a child process with chosen standard
// streams, for end-to-end tests of the command-line scanner.

#include <cerrno>
#include <chrono>
#include <csignal>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace quarrow::testing {

struct ChildEnd {
    bool finished = false;  // false when it outlived the hang guard and was killed
    int exitCode = -1;      // -1 when ended by a signal
    int signal = 0;
};

class ChildProcess {
public:
    struct Streams {
        int in = -1;  // -1: /dev/null
        int out = -1;
        int err = -1;
        bool ignoreSigpipe = false;
        rlim_t addressSpaceLimit = 0;  // bytes; 0 leaves the limit alone
    };

    ChildProcess(const std::string& program, const std::vector<std::string>& args, const Streams& streams)
    {
        std::vector<std::string> argvStrings{program};
        argvStrings.insert(argvStrings.end(), args.begin(), args.end());
        std::vector<char*> argv;
        for (std::string& a : argvStrings)
            argv.push_back(a.data());
        argv.push_back(nullptr);

        pid_ = ::fork();
        if (pid_ == 0) {
            const int devNull = ::open("/dev/null", O_RDWR);
            ::dup2(streams.in >= 0 ? streams.in : devNull, STDIN_FILENO);
            ::dup2(streams.out >= 0 ? streams.out : devNull, STDOUT_FILENO);
            ::dup2(streams.err >= 0 ? streams.err : devNull, STDERR_FILENO);
            ::signal(SIGPIPE, streams.ignoreSigpipe ? SIG_IGN : SIG_DFL);
            if (streams.addressSpaceLimit != 0) {
                const rlimit limit{streams.addressSpaceLimit, streams.addressSpaceLimit};
                ::setrlimit(RLIMIT_AS, &limit);
            }
            ::execv(program.c_str(), argv.data());
            ::_exit(127);
        }
    }

    ~ChildProcess()
    {
        if (pid_ > 0 && !reaped_) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
    }
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    pid_t pid() const { return pid_; }

    // True once the child has a handler installed for `signal`, read from
    // /proc so a test never signals it before it can answer.
    bool catches(int signal) const
    {
        std::ifstream status("/proc/" + std::to_string(pid_) + "/status");
        for (std::string line; std::getline(status, line);) {
            if (line.rfind("SigCgt:", 0) == 0) {
                const unsigned long long mask = std::stoull(line.substr(7), nullptr, 16);
                return (mask >> (signal - 1)) & 1;
            }
        }
        return false;
    }

    // Waits for the end; a child still running after the hang guard is killed.
    ChildEnd wait(std::chrono::seconds hangGuard = std::chrono::seconds(30))
    {
        const auto deadline = std::chrono::steady_clock::now() + hangGuard;
        int status = 0;
        for (;;) {
            const pid_t done = ::waitpid(pid_, &status, WNOHANG);
            if (done == pid_)
                break;
            if (std::chrono::steady_clock::now() > deadline) {
                ::kill(pid_, SIGKILL);
                ::waitpid(pid_, nullptr, 0);
                reaped_ = true;
                return {};
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        reaped_ = true;
        ChildEnd end;
        end.finished = true;
        if (WIFEXITED(status))
            end.exitCode = WEXITSTATUS(status);
        else if (WIFSIGNALED(status))
            end.signal = WTERMSIG(status);
        return end;
    }

private:
    pid_t pid_ = -1;
    bool reaped_ = false;
};

inline std::string readWholeFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

}  // namespace quarrow::testing
