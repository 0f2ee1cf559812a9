// A second copy of the program for the single-instance tests, or a peer that
// misbehaves on purpose. Usage: instance_peer <mode> [arguments...]
//   handoff <files...>         start as a copy would: become the running copy
//                              (exit 3) or hand the files over (exit 0, 1 failed)
//   direct-handoff <files...>  hand over without the start lock (exit 0, 1 failed)
//   late-handoff <file>        connect, stay silent for half a second, then send
//                              the file and ask to come to the front, once, as a
//                              copy slowed down by a busy machine would (exit 0,
//                              1 failed)
//   handoff-at <go-file> <files...>
//                              print "ready", wait until the test lets go of its
//                              lock on go-file, then as handoff: many copies
//                              started together are let go at one moment
//   compete <go-file>          wait for go-file, then try to become the running
//                              copy; print "primary" (and keep serving) or
//                              "secondary"
//   garbage | huge-length | odd-length | nul-in-path | truncated-hold
//                              send a bad message and wait for the running copy
//                              to hang up (exit 0; 2 not dropped; 4 answered)
//   truncated-close            send half a message and leave
//   priority                   ask for high priority and print the nice value
//   flood <count>              open <count> connections and send nothing; print
//                              "flooded", then "held <n>" once the running copy
//                              holds at most HandOffServer::kMaxIdlePeers of them
//                              (or after a minute)

#include "platform/HandOffProtocol.h"
#include "platform/HandOffServer.h"
#include "platform/ProcessPriority.h"
#include "platform/SingleInstance.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QLocalSocket>
#include <QThread>
#include <QtEndian>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <sys/un.h>
#include <unistd.h>
#include <vector>

using namespace namido;

namespace {

QByteArray Header(uint32_t kind, uint32_t length) {
    QByteArray header(handoff::kHeaderSize, Qt::Uninitialized);
    qToLittleEndian(kind, header.data());
    qToLittleEndian(length, header.data() + 4);
    return header;
}

QByteArray BadMessage(const QString& mode) {
    if (mode == u"garbage")
        return QByteArray("GET / HTTP/1.1\r\nHost: nowhere\r\n\r\n").repeated(64);
    if (mode == u"huge-length")
        return Header(1, 0xFFFFFFF0u) + QByteArray(100, 'x');
    if (mode == u"odd-length")
        return Header(1, 3) + QByteArray(3, 'x');
    if (mode == u"nul-in-path")
        return handoff::EncodePath(QStringLiteral("/tmp/a") + QChar(u'\0') + QStringLiteral("b"));
    // truncated: a header promising 100 bytes and only 10 of them
    return Header(1, 100) + QByteArray(10, 'x');
}

void Say(const char* line) {
    std::printf("%s\n", line);
    std::fflush(stdout);
}

// Connects to the running copy's socket itself, past SingleInstance's own
// sending.
bool ConnectToRunningCopy(QLocalSocket& socket) {
    socket.connectToServer(SingleInstance().socketPath());
    return socket.waitForConnected(10000);
}

int SendBadMessage(const QString& mode) {
    QLocalSocket socket;
    if (!ConnectToRunningCopy(socket))
        return 5;
    socket.write(BadMessage(mode));
    socket.waitForBytesWritten(10000);
    Say("sent");
    if (mode == u"truncated-close")
        return 0;
    const QDeadlineTimer deadline(60000);
    while (socket.state() == QLocalSocket::ConnectedState && !deadline.hasExpired())
        socket.waitForReadyRead(int(deadline.remainingTime()));
    if (socket.bytesAvailable() > 0)
        return 4;
    return socket.state() == QLocalSocket::ConnectedState ? 2 : 0;
}

int Compete(const QString& goFile) {
    Say("ready");
    const QDeadlineTimer deadline(60000);
    while (!QFileInfo::exists(goFile) && !deadline.hasExpired())
        QThread::usleep(200);
    SingleInstance instance;
    const bool primary = instance.tryBecomePrimary();
    Say(primary ? "primary" : "secondary");
    return primary ? QCoreApplication::exec() : 0;
}

int HandOff(const QStringList& files, bool withStartLock) {
    SingleInstance instance;
    if (withStartLock && instance.tryBecomePrimary())
        return 3;
    const QStringList paths = SingleInstance::absolutePaths(files);
    return instance.handOff(paths, SingleInstance::activationTokenFromEnvironment()).complete ? 0
                                                                                              : 1;
}

int LateHandOff(const QString& file) {
    QLocalSocket socket;
    if (!ConnectToRunningCopy(socket))
        return 1;
    QThread::msleep(500);
    socket.write(handoff::EncodePath(file) + handoff::EncodeActivate({}));
    const QDeadlineTimer deadline(10000);
    while (socket.bytesAvailable() < 2 && socket.state() == QLocalSocket::ConnectedState &&
           !deadline.hasExpired())
        socket.waitForReadyRead(int(deadline.remainingTime()));
    return socket.read(2) == QByteArray(2, handoff::kAck) ? 0 : 1;
}

int HandOffAt(const QString& goFile, const QStringList& files) {
    const int gate = ::open(QFile::encodeName(goFile).constData(), O_RDONLY | O_CLOEXEC);
    Say("ready");
    if (gate >= 0) {
        ::flock(gate, LOCK_SH);
        ::close(gate);
    }
    return HandOff(files, true);
}

// How many of the connections the running copy still holds: a dropped one
// reads as the end of the stream.
int StillHeld(const std::vector<int>& connections) {
    int held = 0;
    for (const int fd : connections) {
        char byte;
        const ssize_t got = ::recv(fd, &byte, 1, MSG_PEEK | MSG_DONTWAIT);
        held += got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK);
    }
    return held;
}

int Flood(int count) {
    struct rlimit limit {};
    ::getrlimit(RLIMIT_NOFILE, &limit);
    limit.rlim_cur = limit.rlim_max;
    ::setrlimit(RLIMIT_NOFILE, &limit);
    SingleInstance instance;
    const QByteArray path = QFile::encodeName(instance.socketPath());
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.constData(),
                std::min(size_t(path.size()), sizeof(address.sun_path) - 1));
    std::vector<int> connections;
    for (int i = 0; i < count; ++i) {
        const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        const timeval patience{10, 0};
        ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &patience, sizeof(patience));
        if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0)
            connections.push_back(fd);
        else
            ::close(fd);
    }
    Say("flooded");
    const QDeadlineTimer deadline(60000);
    int held = StillHeld(connections);
    while (held > HandOffServer::kMaxIdlePeers && !deadline.hasExpired()) {
        QThread::msleep(20);
        held = StillHeld(connections);
    }
    std::printf("held %d\n", held);
    std::fflush(stdout);
    // Stays connected until the test ends it.
    QThread::sleep(600);
    return 0;
}

int Priority() {
    SetHighPriority(true);
    std::printf("%d\n", ::getpriority(PRIO_PROCESS, 0));
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QStringList arguments = QCoreApplication::arguments().mid(1);
    const QString mode = arguments.isEmpty() ? QString() : arguments.takeFirst();
    if (mode == u"handoff" || mode == u"direct-handoff")
        return HandOff(arguments, mode == u"handoff");
    if (mode == u"late-handoff" && arguments.size() == 1)
        return LateHandOff(arguments.first());
    if (mode == u"handoff-at" && !arguments.isEmpty())
        return HandOffAt(arguments.first(), arguments.mid(1));
    if (mode == u"compete" && arguments.size() == 1)
        return Compete(arguments.first());
    if (mode == u"priority")
        return Priority();
    if (mode == u"flood" && arguments.size() == 1)
        return Flood(arguments.first().toInt());
    if (!mode.isEmpty())
        return SendBadMessage(mode);
    return 64;
}
