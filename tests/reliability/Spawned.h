#pragma once

// A copy of the game running beside the test: started, watched through its output (standard
// output and standard error together), signalled, and waited for. Waiting is on the process
// and its pipe (poll), never on a clock alone.

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <string>
#include <vector>

extern char** environ;

namespace tw::test {

class Spawned {
public:
    // Starts argv (argv[0] looked up on PATH) with `environment` entries ("NAME=value")
    // replacing inherited ones of the same name.
    explicit Spawned(const std::vector<std::string>& argv, const std::vector<std::string>& environment = {}) {
        int fds[2];
        if (::pipe2(fds, O_CLOEXEC) != 0) return;
        std::vector<std::string> args = argv;
        std::vector<char*> cargs;
        for (std::string& a : args)
            cargs.push_back(a.data());
        cargs.push_back(nullptr);
        auto nameOf = [](const std::string& e) { return e.substr(0, e.find('=')); };
        std::vector<std::string> env;
        for (char** e = environ; *e; ++e) {
            bool replaced = false;
            for (const std::string& given : environment)
                replaced = replaced || nameOf(given) == nameOf(*e);
            if (!replaced) env.emplace_back(*e);
        }
        env.insert(env.end(), environment.begin(), environment.end());
        std::vector<char*> cenv;
        for (std::string& e : env)
            cenv.push_back(e.data());
        cenv.push_back(nullptr);

        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
        posix_spawn_file_actions_adddup2(&actions, fds[1], 2);
        const int rc = posix_spawnp(&pid, cargs[0], &actions, nullptr, cargs.data(), cenv.data());
        posix_spawn_file_actions_destroy(&actions);
        ::close(fds[1]);
        if (rc != 0) {
            pid = -1;
            ::close(fds[0]);
            output = std::string("cannot start ") + argv[0] + ": " + std::strerror(rc);
            return;
        }
        out = fds[0];
    }

    ~Spawned() {
        if (pid > 0 && !exited) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &status, 0);
        }
        if (out >= 0) ::close(out);
    }
    Spawned(const Spawned&) = delete;
    Spawned& operator=(const Spawned&) = delete;

    bool Started() const { return pid > 0; }

    // Reads the output until it holds `fragment`, the pipe closes, or `seconds` pass.
    bool WaitForOutput(const std::string& fragment, double seconds) {
        const auto end = Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
        while (output.find(fragment) == std::string::npos) {
            if (out < 0 || !ReadSome(end)) return output.find(fragment) != std::string::npos;
        }
        return true;
    }

    void Signal(int signal) const {
        if (pid > 0 && !exited) ::kill(pid, signal);
    }

    // Waits for the end (reading the output meanwhile); the exit status, or -1 when the
    // process was killed by a signal, or was still running after `seconds` (it is then killed).
    int Wait(double seconds) {
        const auto end = Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
        while (out >= 0 && ReadSome(end)) {
        }
        if (pid <= 0) return -1;
        if (!exited) {
            // The pipe closed (or time ran out): the process is ending or has to be ended.
            while (!exited) {
                if (::waitpid(pid, &status, WNOHANG) == pid) {
                    exited = true;
                    break;
                }
                if (Clock::now() >= end) {
                    ::kill(pid, SIGKILL);
                    ::waitpid(pid, &status, 0);
                    exited = true;
                    output += "\n[killed: still running]";
                    return -1;
                }
                // The pipe is closed but the process has not been reaped yet: a few
                // milliseconds at most.
                ::usleep(1000);
            }
        }
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    // How the process ended, after Wait: the signal that killed it, or 0.
    int TermSignal() const { return exited && WIFSIGNALED(status) ? WTERMSIG(status) : 0; }

    std::string output;

private:
    using Clock = std::chrono::steady_clock;

    // Reads what is there, waiting until `end`; false when the pipe is closed or time is up.
    bool ReadSome(Clock::time_point end) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count();
        if (left <= 0) return false;
        pollfd p{out, POLLIN, 0};
        const int ready = ::poll(&p, 1, static_cast<int>(left));
        if (ready <= 0) return ready < 0 && errno == EINTR;
        char buffer[4096];
        const ssize_t n = ::read(out, buffer, sizeof buffer);
        if (n > 0) {
            output.append(buffer, static_cast<std::size_t>(n));
            return true;
        }
        if (n < 0 && errno == EINTR) return true;
        ::close(out);
        out = -1;
        return false;
    }

    pid_t pid = -1;
    int out = -1;
    int status = 0;
    bool exited = false;
};

} // namespace tw::test
