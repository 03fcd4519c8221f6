#pragma once
// Runs a piece of work that parses hostile bytes in a child process with
// the least rights it needs: after fork, the child gets an address-space and
// a CPU-time limit and a seccomp filter that allows reading descriptors it
// already holds, memory calls, and writing to its pipe and to standard error;
// no open, no socket, no exec. The parent reads the pipe with a deadline, so
// a child that crashes, hangs or floods ends as a reason, never as a hang.

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>

namespace quarrow {

struct SandboxLimits {
    std::chrono::milliseconds time{60000};
    std::uint64_t memoryBytes = std::uint64_t{4} << 30;  // address space
    std::uint64_t outputBytes = std::uint64_t{1} << 30;  // what the pipe may carry
};

enum class SandboxEnd {
    Finished,        // exited with status 0
    Failed,          // exited with another status
    Crashed,         // killed by a signal (SIGSYS for a forbidden call)
    TimedOut,        // outlived the time limit and was killed
    OutputTooLarge,  // wrote more than allowed and was killed
    NotStarted,      // no pipe or no process could be had
    Cancelled,       // the caller stopped waiting and the child was killed
};

struct SandboxResult {
    SandboxEnd end = SandboxEnd::NotStarted;
    int detail = 0;      // the exit status or the signal
    std::string output;  // what the pipe carried, cut at the limit
};

// Who puts the child under the filter: runSandboxed before the work, or the
// work itself (a program it executes, once it has opened its files).
enum class Confinement { BeforeWork, ByWork };

// `work` runs in the child with the pipe's write end; the child then exits.
// `keepGoing`, when given, is asked several times a second while the child
// runs; false kills it. Call with no other thread running (the child gets
// only the calling one). The child ignores Ctrl-C: its parent decides.
SandboxResult runSandboxed(const std::function<void(int outputFd)>& work, const SandboxLimits& limits,
                           const std::function<bool()>& keepGoing = {},
                           Confinement confinement = Confinement::BeforeWork);

// Puts the calling process under the filter described above, writing to
// `outputFd` and standard error only; for a program that runSandboxed
// executes, once it has opened what it reads. False when it could not.
bool enterSandbox(int outputFd);

// Words for a result that is not Finished: "crashed (signal 11)", ...
std::string sandboxEndText(const SandboxResult& result);

}  // namespace quarrow
