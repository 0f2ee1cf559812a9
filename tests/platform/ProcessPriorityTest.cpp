/*
 * Checks that SetHighPriority changes the nice value of threads already running and can take it
 * back, and that a refused raise stays quiet. The first test works on this process and skips
 * itself where raising is not allowed. The second needs the opposite, so it runs the peer as an
 * unprivileged user.
 */
#include "PeerSupport.h"

#include "platform/ProcessPriority.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <sys/resource.h>
#include <thread>
#include <unistd.h>

namespace namido {
namespace {

// On Linux a nice value belongs to a thread, and PRIO_PROCESS accepts a thread id; 0 means the
// calling thread.
int NiceOf(pid_t thread) {
    return ::getpriority(PRIO_PROCESS, static_cast<id_t>(thread));
}

// A thread that was already running when the priority changed.
class WaitingThread {
public:
    WaitingThread() : m_thread([this] { run(); }) {
        // The constructor returns only once the thread has stored its id, so id() can read it
        // without the lock: it is not written again.
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [this] { return m_id != 0; });
    }
    ~WaitingThread() {
        {
            std::lock_guard lock(m_mutex);
            // Set under the lock, so the change cannot fall between the thread's check of m_done
            // and its sleep, where the wake-up would be lost.
            m_done = true;
        }
        m_changed.notify_all();
        m_thread.join();
    }
    pid_t id() const { return m_id; }

private:
    void run() {
        std::unique_lock lock(m_mutex);
        m_id = ::gettid();
        m_changed.notify_all();
        m_changed.wait(lock, [this] { return m_done; });
    }

    std::mutex m_mutex;
    std::condition_variable m_changed;
    pid_t m_id = 0;
    bool m_done = false;
    // Declared last, because the thread starts in the initialiser list and uses the members above
    // at once.
    std::thread m_thread;
};

TEST(ProcessPriority, HighReachesEveryThreadAndNormalBringsThemBack) {
    // A trial raise and return: both must succeed, and the test then starts from nice 0.
    if (::setpriority(PRIO_PROCESS, 0, kHighPriorityNice) != 0 || ::setpriority(PRIO_PROCESS, 0, 0))
        GTEST_SKIP() << "this user may not raise its priority";
    WaitingThread worker;

    SetHighPriority(true);
    EXPECT_EQ(NiceOf(0), kHighPriorityNice);
    EXPECT_EQ(NiceOf(worker.id()), kHighPriorityNice);

    SetHighPriority(false);
    EXPECT_EQ(NiceOf(0), 0);
    EXPECT_EQ(NiceOf(worker.id()), 0);
}

TEST(ProcessPriority, RefusedRaiseIsSilent) {
    const QString why = test::WhyNotAsNobody();
    if (!why.isEmpty())
        GTEST_SKIP() << "cannot run a process as an unprivileged user: " << why.toStdString();
    const test::PeerResult peer = test::RunPeer({QStringLiteral("priority")}, {}, true);
    EXPECT_EQ(peer.exitCode, 0) << peer.errors.toStdString();
    EXPECT_EQ(peer.output.trimmed(), QByteArray("0"));
    EXPECT_TRUE(peer.errors.isEmpty()) << peer.errors.toStdString();
}

} // namespace
} // namespace namido
