#include "platform/DetachedProcess.h"

#include "unicode/NativePaths.h"

#include <QList>

#include <cerrno>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace namido {

// Forks twice, so that the program becomes a child of init and leaves no
// zombie here. Between fork and exec only async-signal-safe calls are made:
// the argument bytes are all prepared before.
bool StartDetachedProcess(const QString& program, const QStringList& arguments) {
    QList<QByteArray> bytes{NativeFromPath(program)};
    for (const QString& argument : arguments)
        bytes.append(NativeFromPath(argument));
    std::vector<char*> argv;
    for (QByteArray& argument : bytes)
        argv.push_back(argument.data());
    argv.push_back(nullptr);

    int report[2];
    if (::pipe2(report, O_CLOEXEC) != 0)
        return false;
    const pid_t middle = ::fork();
    if (middle < 0) {
        ::close(report[0]);
        ::close(report[1]);
        return false;
    }
    if (middle == 0) {
        ::setsid();
        const pid_t child = ::fork();
        if (child == 0)
            ::execv(argv[0], argv.data());
        // Reached only when the fork or the exec failed.
        if (child <= 0) {
            const char failed = 1;
            [[maybe_unused]] const auto written = ::write(report[1], &failed, 1);
        }
        ::_exit(0);
    }
    ::close(report[1]);
    int status = 0;
    while (::waitpid(middle, &status, 0) < 0 && errno == EINTR) {
    }
    // The pipe closes without a byte when exec succeeds.
    char failed = 0;
    ssize_t got;
    do {
        got = ::read(report[0], &failed, 1);
    } while (got < 0 && errno == EINTR);
    ::close(report[0]);
    return got == 0;
}

} // namespace namido
