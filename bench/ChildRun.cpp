/*
 * Forks a player with its output going into a pipe, polls until it has ended and turns what the
 * kernel tells about it into a ChildResult. runChild drives the order: wait for a clear screen,
 * start the Child, look for the first picture, end the player if asked, then finish. The main
 * thread does the polling and the reaping, while a second thread collects the output until finish
 * joins it. Failures to start a player come back as a result that is not ok. The small parsers and
 * the median at the end work on plain values and share no state with this.
 */
#include "ChildRun.h"

#include "ScreenProbe.h"

#include <grp.h>
#include <sched.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <thread>

extern char** environ;

namespace bench {

namespace {

constexpr uid_t kNobody = 65534;
constexpr const char* kNobodyHome = "/tmp/namido-bench-nobody";
// A player that shows nothing by then has failed.
constexpr double kFirstPictureTimeout = 20.0;
constexpr auto kScreenPollInterval = std::chrono::milliseconds(10);
// The longest wait for the screen to be clear of the last player's picture.
constexpr double kScreenClearTimeout = 3.0;
constexpr auto kExitPollInterval = std::chrono::milliseconds(20);

// The monotonic clock does not jump when the system time is set, so differences between two calls
// are true durations.
double monotonicSeconds() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return double(ts.tv_sec) + ts.tv_nsec / 1e9;
}

double seconds(const timeval& tv) {
    return double(tv.tv_sec) + tv.tv_usec / 1e6;
}

// The environment of the child, prepared before the fork (the child may call
// only async-signal-safe functions until it executes the player).
std::vector<std::string> childEnvironment(const ChildSpec& spec) {
    const bool asNobody = spec.asNobody;
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        if (asNobody && std::string(*e).rfind("HOME=", 0) == 0)
            continue;
        env.emplace_back(*e);
    }
    env.insert(env.end(), spec.environment.begin(), spec.environment.end());
    if (asNobody) {
        // The result of mkdir is not looked at, since the folder may be there from an earlier run.
        // The chown decides: if it fails, the child gets no HOME from here, as the inherited one
        // was left out above.
        mkdir(kNobodyHome, 0700);
        if (chown(kNobodyHome, kNobody, kNobody) != 0)
            return env;
        env.emplace_back(std::string("HOME=") + kNobodyHome);
    }
    return env;
}

// The pointers lead into the given strings, which must outlive the result and stay unchanged until
// exec. The null at the end is how exec finds the end of the list.
std::vector<char*> pointers(std::vector<std::string>& strings) {
    std::vector<char*> result;
    for (std::string& s : strings)
        result.push_back(s.data());
    result.push_back(nullptr);
    return result;
}

class Child {
public:
    // The clock starts before the preparations and the fork, so elapsed() includes them. If the
    // pipe or the fork fails, pid_ stays at -1, which ended() takes as ended and finish() as not
    // ok.
    explicit Child(const ChildSpec& spec) : started_(monotonicSeconds()) {
        std::vector<std::string> command = spec.command;
        std::vector<std::string> env = childEnvironment(spec);
        const std::vector<char*> argv = pointers(command);
        const std::vector<char*> envp = pointers(env);
        cpu_set_t cores;
        CPU_ZERO(&cores);
        for (int core : spec.cores)
            CPU_SET(core, &cores);
        const bool pinned = !spec.cores.empty();
        int fds[2];
        if (pipe(fds) != 0)
            return;
        pid_ = fork();
        if (pid_ == 0) {
            // The affinity set here survives exec and is inherited by the player's threads and
            // children. The exit codes 125, 126 and 127 tell a failure here, in the change of user
            // and in exec apart.
            if (pinned && sched_setaffinity(0, sizeof cores, &cores) != 0)
                _exit(125);
            dup2(fds[1], STDOUT_FILENO);
            dup2(fds[1], STDERR_FILENO);
            close(fds[0]);
            close(fds[1]);
            // The user goes last: once setuid has given up root, the groups could no longer be
            // changed.
            if (spec.asNobody &&
                (setgroups(0, nullptr) != 0 || setgid(kNobody) != 0 || setuid(kNobody) != 0))
                _exit(126);
            execvpe(argv[0], argv.data(), envp.data());
            _exit(127);
        }
        // While the parent held this end open, read would never report the end of the output and
        // the join in finish() would hang.
        close(fds[1]);
        // Reading goes on while the player runs, because a full pipe would block it and distort
        // its times.
        reader_ = std::thread([this, fd = fds[0]] {
            char buffer[4096];
            ssize_t n = 0;
            while ((n = read(fd, buffer, sizeof buffer)) > 0)
                output_.append(buffer, size_t(n));
            close(fd);
        });
    }

    double elapsed() const { return monotonicSeconds() - started_; }

    // True once the child has ended (reaped).
    bool ended() {
        // The sample comes before wait4, since reaping removes the process from /proc. Once ended_
        // is set, wait4 is not called again and status_ and usage_ keep their values.
        if (!ended_ && pid_ > 0) {
            sampleHighWater();
            if (wait4(pid_, &status_, WNOHANG, &usage_) == pid_)
                ended_ = true;
        }
        return ended_ || pid_ <= 0;
    }

    void end() {
        // A player that has already ended by itself is not marked as ended by us, so its own
        // status decides.
        if (ended())
            return;
        sampleHighWater();
        kill(pid_, SIGTERM);
        endedByUs_ = true;
        waitForEnd();
    }

    ChildResult finish() {
        waitForEnd();
        ChildResult result;
        // Taken before the join, so that waiting for the last output does not count. It can be
        // late by about one exit poll, 20 ms.
        result.wallSeconds = elapsed();
        if (reader_.joinable())
            reader_.join();
        result.output = std::move(output_);
        // A player that catches SIGTERM and exits with 0 counts here, one killed by it counts
        // below. The initial status_ of 0 would also read as a clean exit, hence the check of pid_
        // in result.ok.
        const bool exitedCleanly = WIFEXITED(status_) && WEXITSTATUS(status_) == 0;
        const bool endedAsAsked =
            endedByUs_ && WIFSIGNALED(status_) && WTERMSIG(status_) == SIGTERM;
        result.ok = pid_ > 0 && (exitedCleanly || endedAsAsked);
        result.cpuSeconds = seconds(usage_.ru_utime) + seconds(usage_.ru_stime);
        // The peak of the player's own image: wait4's counts the bench's
        // image the child was forked from too (the kernel folds the old
        // image's high-water mark in at exec), which a large bench makes
        // larger than a player's.
        result.peakRssMb = (highWaterKb_ > 0 ? highWaterKb_ : usage_.ru_maxrss) / 1024.0;
        return result;
    }

private:
    void waitForEnd() {
        while (!ended())
            std::this_thread::sleep_for(kExitPollInterval);
    }

    // The child's peak resident size so far (VmHWM; it only grows).
    void sampleHighWater() {
        // Without a readable VmHWM line highWaterKb_ keeps its value; if that is still 0 at the
        // end, finish() falls back on ru_maxrss.
        FILE* status = std::fopen(("/proc/" + std::to_string(pid_) + "/status").c_str(), "r");
        if (!status)
            return;
        char line[256];
        long kb = 0;
        while (std::fgets(line, sizeof line, status))
            if (std::sscanf(line, "VmHWM: %ld kB", &kb) == 1)
                highWaterKb_ = std::max(highWaterKb_, kb);
        std::fclose(status);
    }

    const double started_;
    pid_t pid_ = -1;
    bool ended_ = false;
    bool endedByUs_ = false;
    int status_ = 0;
    rusage usage_{};
    long highWaterKb_ = 0;
    std::thread reader_;
    std::string output_;
};

} // namespace

ChildResult runChild(const ChildSpec& spec) {
    // The window of the player before may still be on the screen for a
    // moment after it ended: its picture is no first picture of this one.
    if (spec.watchScreen) {
        // This wait comes before the Child is made, so it is not part of its times. After the
        // timeout the run goes on regardless.
        const double since = monotonicSeconds();
        while (monotonicSeconds() - since < kScreenClearTimeout && showsClipColours(grabScreen()))
            std::this_thread::sleep_for(kScreenPollInterval);
    }
    Child child(spec);
    std::optional<double> firstPicture;
    if (spec.watchScreen) {
        while (!child.ended() && child.elapsed() < kFirstPictureTimeout) {
            // Read before the grab, so that the cost of grabbing and examining the screen is not
            // added to the player's time.
            const double grabbed = child.elapsed();
            if (showsClipColours(grabScreen())) {
                firstPicture = grabbed;
                break;
            }
            std::this_thread::sleep_for(kScreenPollInterval);
        }
    }
    if (spec.endAfterPictureSeconds) {
        // With a first picture at 0.4 s and 11 s to go after it, the end comes at 11.4 s. Without
        // a picture it is 11 s from the start; if the search above used up its 20 s, that has
        // passed and the player is ended at once.
        const double endAt = firstPicture.value_or(0) + *spec.endAfterPictureSeconds;
        while (!child.ended() && child.elapsed() < endAt)
            std::this_thread::sleep_for(kExitPollInterval);
        child.end();
    }
    ChildResult result = child.finish();
    result.firstPictureSeconds = firstPicture;
    return result;
}

long long valueAfter(const std::string& text, const std::string& key) {
    // The first match counts: in "rendered 240\ndropped 3" the key "dropped" is found at 13, and
    // the number is read from 21, giving 3.
    const auto at = text.find(key + " ");
    return at == std::string::npos ? -1 : std::stoll(text.substr(at + key.size() + 1));
}

std::vector<int> parseCoreList(const std::string& text) {
    std::vector<int> cores;
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find(',', at);
        if (end == std::string::npos)
            end = text.size();
        const std::string part = text.substr(at, end - at);
        const size_t dash = part.find('-');
        char* rest = nullptr;
        const long first = std::strtol(part.c_str(), &rest, 10);
        // For "8-11" the first strtol stops at the dash and gives 8, the second starts after it
        // and gives 11, so cores 8 to 11 are added. A single number is a range of one.
        const long last =
            dash == std::string::npos ? first : std::strtol(part.c_str() + dash + 1, &rest, 10);
        // One bad part empties the whole list, as in "0,,1" or "11-8". The upper limit keeps
        // CPU_SET within its set.
        if (part.empty() || *rest != '\0' || first < 0 || last < first || last >= CPU_SETSIZE)
            return {};
        for (long core = first; core <= last; ++core)
            cores.push_back(int(core));
        at = end + 1;
    }
    return cores;
}

double median(std::vector<double> values) {
    if (values.empty())
        return -1;
    // Sorts its own copy, so the caller's order stays. Of four values the one at index 2 is
    // returned, the third smallest.
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace bench
