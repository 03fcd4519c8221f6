#include "fsmap/sandbox.h"

#include <seccomp.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <poll.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#if defined(__SANITIZE_ADDRESS__)
#define QUARROW_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QUARROW_ADDRESS_SANITIZER 1
#endif
#endif

namespace quarrow {
namespace {

void limit(int resource, rlim_t value)
{
    const rlimit r{value, value};
    ::setrlimit(resource, &r);
}

// Everything not listed kills the process. Memory calls may not make
// anything executable; writes go to the pipe and standard error only.
bool lockDown(int outputFd)
{
    scmp_filter_ctx filter = seccomp_init(SCMP_ACT_KILL_PROCESS);
    if (!filter)
        return false;
    bool ok = true;
    const auto allow = [&](int call) { ok = ok && seccomp_rule_add(filter, SCMP_ACT_ALLOW, call, 0) == 0; };
    // (sigaltstack: the sanitizers' runtime takes its signal stack down at exit.)
    for (int call : {SCMP_SYS(read), SCMP_SYS(pread64), SCMP_SYS(readv), SCMP_SYS(preadv), SCMP_SYS(lseek),
                     SCMP_SYS(close), SCMP_SYS(fstat), SCMP_SYS(newfstatat), SCMP_SYS(munmap), SCMP_SYS(mremap),
                     SCMP_SYS(brk), SCMP_SYS(madvise), SCMP_SYS(exit), SCMP_SYS(exit_group), SCMP_SYS(rt_sigreturn),
                     SCMP_SYS(rt_sigprocmask), SCMP_SYS(futex), SCMP_SYS(clock_gettime), SCMP_SYS(gettimeofday),
                     SCMP_SYS(getpid), SCMP_SYS(gettid), SCMP_SYS(sched_yield), SCMP_SYS(tgkill),
                     SCMP_SYS(sigaltstack)})
        allow(call);
    ok = ok && seccomp_rule_add(filter, SCMP_ACT_ALLOW, SCMP_SYS(mmap), 1,
                                SCMP_A2(SCMP_CMP_MASKED_EQ, PROT_EXEC, 0)) == 0;
    ok = ok && seccomp_rule_add(filter, SCMP_ACT_ALLOW, SCMP_SYS(mprotect), 1,
                                SCMP_A2(SCMP_CMP_MASKED_EQ, PROT_EXEC, 0)) == 0;
#ifdef QUARROW_ADDRESS_SANITIZER
    // The sanitizers' runtime checks whether memory can be read by writing
    // it into a pipe of its own; builds with them are for tests only.
    allow(SCMP_SYS(pipe2));
    allow(SCMP_SYS(write));
    (void)outputFd;
#else
    for (int fd : {outputFd, STDERR_FILENO}) {
        ok = ok && seccomp_rule_add(filter, SCMP_ACT_ALLOW, SCMP_SYS(write), 1,
                                    SCMP_A0(SCMP_CMP_EQ, static_cast<scmp_datum_t>(fd))) == 0;
    }
#endif
    ok = ok && seccomp_load(filter) == 0;
    seccomp_release(filter);
    return ok;
}

[[noreturn]] void childMain(const std::function<void(int)>& work, const SandboxLimits& limits, int outputFd,
                            Confinement confinement)
{
#ifndef QUARROW_ADDRESS_SANITIZER
    // The address sanitizer reserves terabytes of address space up front.
    limit(RLIMIT_AS, static_cast<rlim_t>(limits.memoryBytes));
#endif
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(limits.time).count() + 1;
    limit(RLIMIT_CPU, static_cast<rlim_t>(seconds));
    limit(RLIMIT_CORE, 0);
    if (confinement == Confinement::BeforeWork) {
        limit(RLIMIT_NPROC, 0);
        if (!enterSandbox(outputFd))
            ::_exit(125);
    }
    work(outputFd);
    // No destructors, no atexit handlers, no leak check: they would need calls
    // the filter refuses, and the parent has what it needs.
    ::_exit(0);
}

}  // namespace

bool enterSandbox(int outputFd)
{
    // File systems' times are turned into local time, which would open the
    // zone file; a fixed zone needs no file, and the walk wants no times.
    ::setenv("TZ", "UTC0", 1);
    ::tzset();
    return lockDown(outputFd);
}

SandboxResult runSandboxed(const std::function<void(int outputFd)>& work, const SandboxLimits& limits,
                           const std::function<bool()>& keepGoing, Confinement confinement)
{
    SandboxResult result;
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0)
        return result;
    const pid_t pid = ::fork();
    if (pid < 0) {
        ::close(fds[0]);
        ::close(fds[1]);
        return result;
    }
    if (pid == 0) {
        ::signal(SIGINT, SIG_IGN);
        ::close(fds[0]);
        childMain(work, limits, fds[1], confinement);
    }
    ::close(fds[1]);
    ::fcntl(fds[0], F_SETFL, O_NONBLOCK);

    const auto deadline = std::chrono::steady_clock::now() + limits.time;
    bool killed = false;
    char buffer[64 * 1024];
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            result.end = SandboxEnd::TimedOut;
            killed = true;
            break;
        }
        if (keepGoing && !keepGoing()) {
            result.end = SandboxEnd::Cancelled;
            killed = true;
            break;
        }
        pollfd entry{fds[0], POLLIN, 0};
        const int ready = ::poll(&entry, 1, static_cast<int>(std::min<std::int64_t>(left.count(), 100)));
        if (ready < 0 && errno != EINTR)
            break;
        if (ready <= 0)
            continue;
        const ssize_t got = ::read(fds[0], buffer, sizeof buffer);
        if (got == 0)
            break;  // the child closed the pipe: it has ended
        if (got < 0) {
            if (errno == EAGAIN || errno == EINTR)
                continue;
            break;
        }
        if (result.output.size() + static_cast<std::size_t>(got) > limits.outputBytes) {
            result.end = SandboxEnd::OutputTooLarge;
            killed = true;
            break;
        }
        result.output.append(buffer, static_cast<std::size_t>(got));
    }
    ::close(fds[0]);
    if (killed)
        ::kill(pid, SIGKILL);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (killed)
        return result;
    if (WIFSIGNALED(status)) {
        result.end = SandboxEnd::Crashed;
        result.detail = WTERMSIG(status);
    } else if (WIFEXITED(status) && WEXITSTATUS(status) == 0) {
        result.end = SandboxEnd::Finished;
    } else {
        result.end = SandboxEnd::Failed;
        result.detail = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    return result;
}

std::string sandboxEndText(const SandboxResult& result)
{
    switch (result.end) {
    case SandboxEnd::Finished:
        return "finished";
    case SandboxEnd::Failed:
        return "failed (status " + std::to_string(result.detail) + ")";
    case SandboxEnd::Crashed:
        return std::string("crashed (") + (result.detail == SIGSYS ? "a forbidden system call" : strsignal(result.detail)) +
               ")";
    case SandboxEnd::TimedOut:
        return "took too long";
    case SandboxEnd::OutputTooLarge:
        return "sent too much";
    case SandboxEnd::NotStarted:
        return "could not start";
    case SandboxEnd::Cancelled:
        return "was stopped";
    }
    return "failed";
}

}  // namespace quarrow
