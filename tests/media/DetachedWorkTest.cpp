// Work a streaming thread waits for, which a flush or a state change lets go:
// the wait ends at once while the work goes on, and no later wait begins
// until the stream resumes.
#include "media/subtitles/DetachedWork.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>

namespace namido::media {
namespace {

TEST(DetachedWorkTest, TheWaitGivesTheWorksResult) {
    DetachedWork work;
    EXPECT_EQ(work.run<int>([] { return 42; }), 42);
}

TEST(DetachedWorkTest, AnInterruptLetsTheWaitGoWhileTheWorkGoesOn) {
    DetachedWork work;
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    const auto started = std::make_shared<std::promise<void>>();
    std::future<void> running = started->get_future();
    const auto finished = std::make_shared<std::atomic<bool>>(false);
    std::future<std::optional<int>> waiting = std::async(std::launch::async, [&] {
        return work.run<int>([=] {
            started->set_value();
            released.wait(); // work that would last as long as the test wants
            *finished = true;
            return 1;
        });
    });
    running.wait();
    work.interrupt();
    EXPECT_EQ(waiting.get(), std::nullopt);
    EXPECT_FALSE(*finished) << "let go before the work ended";
    EXPECT_EQ(work.run<int>([] { return 2; }), std::nullopt) << "refused until resumed";
    work.resume();
    EXPECT_EQ(work.run<int>([] { return 3; }), 3);
    release.set_value(); // the work let go ends unseen; it holds nothing of the test's
}

} // namespace
} // namespace namido::media
