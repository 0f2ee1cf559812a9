// Every test program of the project ends at the first GLib critical: a failed
// g_return_if_fail in GLib, GObject or GStreamer means that a call was made
// with something it cannot take, and the stack is where it was made. The
// processes the tests start (the program itself, helpers) get the same from
// G_DEBUG=fatal-criticals, which every test's environment carries.
//
// A critical that a third-party library raises on its own, whatever the
// project does, may be let through by adding it to kPassed with the reason.

#include <glib.h>
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstring>
#include <execinfo.h>
#include <string>
#include <unistd.h>

namespace {

struct PassedCritical {
    const char* domain;
    const char* messageStart;
    const char* reason;
};

constexpr std::array<PassedCritical, 0> kPassed{};

const PassedCritical* Passed(const gchar* domain, const gchar* message) {
    for (const PassedCritical& passed : kPassed) {
        if (domain && message && std::strcmp(domain, passed.domain) == 0 &&
            std::strncmp(message, passed.messageStart, std::strlen(passed.messageStart)) == 0)
            return &passed;
    }
    return nullptr;
}

// Called after the message is printed; true ends the process.
gboolean EndsTheTest(const gchar* domain, GLogLevelFlags level, const gchar* message,
                     gpointer /*data*/) {
    if ((level & G_LOG_LEVEL_CRITICAL) == 0)
        return TRUE;
    if (const PassedCritical* passed = Passed(domain, message)) {
        std::fprintf(stderr, "(critical let through: %s)\n", passed->reason);
        return FALSE;
    }
    std::string where = "A GLib critical ends the test";
    if (const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info())
        where += std::string(" ") + test->test_suite_name() + "." + test->name();
    std::fprintf(stderr, "%s. Where it was raised:\n", where.c_str());
    std::array<void*, 64> frames{};
    backtrace_symbols_fd(frames.data(), backtrace(frames.data(), int(frames.size())),
                         STDERR_FILENO);
    return TRUE;
}

[[maybe_unused]] const bool kInstalled = [] {
    g_log_set_always_fatal(GLogLevelFlags(G_LOG_FATAL_MASK | G_LOG_LEVEL_CRITICAL));
    g_test_log_set_fatal_handler(EndsTheTest, nullptr);
    return true;
}();

} // namespace
