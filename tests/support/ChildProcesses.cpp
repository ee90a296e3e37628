/*
 * Forks one child per index, then polls them all every 10 ms without blocking, so that one
 * deadline, counted from the last fork, covers the whole group. In pids a value of 0 or less means
 * there is nothing to wait for; codes starts at -1 and changes when a child exits by itself.
 */
#include "support/ChildProcesses.h"
#include <QElapsedTimer>
#include <csignal>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace testsupport {

std::vector<int> runInChildren(int count, const std::function<int(int)>& body, int deadlineMs) {
    std::vector<pid_t> pids(size_t(count), -1);
    std::vector<int> codes(size_t(count), -1);
    for (int i = 0; i < count; ++i) {
        const pid_t pid = fork();
        if (pid == 0) {
            int rc = 255;
            try {
                rc = body(i);
            } catch (...) {
                rc = 254;
            }
            // An exit status keeps eight bits, so an answer of 256 reaches the parent as 0.
            _exit(rc & 0xFF);
        }
        pids[size_t(i)] = pid;
    }
    QElapsedTimer timer;
    timer.start();
    int running = 0;
    for (pid_t p : pids) running += p > 0 ? 1 : 0;
    while (running > 0) {
        for (int i = 0; i < count; ++i) {
            pid_t& p = pids[size_t(i)];
            if (p <= 0) continue;
            int status = 0;
            if (waitpid(p, &status, WNOHANG) == p) {
                codes[size_t(i)] = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
                p = -1;
                --running;
            }
        }
        if (running == 0) break;
        if (timer.elapsed() > deadlineMs) {
            for (pid_t& p : pids) {
                // Needed here: kill with -1 would signal every process this user may signal.
                if (p <= 0) continue;
                kill(p, SIGKILL);
                waitpid(p, nullptr, 0);
                p = -1;
            }
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return codes;
}

} // namespace testsupport
