#include "platform/SingleInstance.h"

#include "unicode/NativePaths.h"

#include "platform/HandOffProtocol.h"
#include "platform/HandOffServer.h"
#include "platform/PlatformLog.h"
#include "platform/PrivateFolder.h"
#include "unicode/wsFileOp.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QFile>
#include <QLocalSocket>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QThread>

#include <algorithm>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace namido {

namespace {

using namespace std::chrono_literals;

constexpr auto kConnectLimit = 5000ms;
// The running copy answers from its UI thread, which may be busy opening a
// file; the second copy waits for it much longer than any open takes.
constexpr auto kAckLimit = 30000ms;
// Only a copy in the middle of starting holds the lock, for milliseconds.
constexpr auto kLockLimit = 10000ms;
// A hand-off cut off before its answer is tried again after a pause that
// doubles each time: the running copy may be turning peers away at a flood.
constexpr int kHandOffAttempts = 8;
constexpr auto kFirstRetryPause = 50ms;
constexpr int kMaxDisplayChars = 48;

// The display the copy runs on, as a file-name part. The X screen number is
// left out: ":0" and ":0.0" are the same desktop.
QString DisplayKey() {
    QString display = qEnvironmentVariable("WAYLAND_DISPLAY");
    if (display.isEmpty()) {
        display = qEnvironmentVariable("DISPLAY");
        static const QRegularExpression screen(QStringLiteral("(:\\d+)\\.\\d+$"));
        display.replace(screen, QStringLiteral("\\1"));
    }
    if (display.isEmpty())
        return QStringLiteral("nodisplay");
    QString key;
    for (const QChar c : display) {
        const bool plain = c.unicode() < 128 && (c.isLetterOrNumber() || c == u'-' || c == u'.');
        key += plain ? c : QChar(u'_');
    }
    if (key.size() <= kMaxDisplayChars)
        return key;
    const QByteArray digest =
        QCryptographicHash::hash(display.toUtf8(), QCryptographicHash::Sha256).toHex().left(16);
    return key.left(kMaxDisplayChars - 17) + u'-' + QString::fromLatin1(digest);
}

// An flock on a file beside the socket, held while a starting copy decides
// whether it is the running copy. A lock that cannot be had in time is given
// up: starting alone beats never starting.
class StartLock {
public:
    explicit StartLock(const QString& path) {
        m_fd = ::open(NativeFromPath(path).constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW,
                      0600);
        if (m_fd < 0)
            return;
        const QDeadlineTimer deadline(kLockLimit);
        while (::flock(m_fd, LOCK_EX | LOCK_NB) != 0) {
            if (errno != EWOULDBLOCK || deadline.hasExpired()) {
                qCDebug(lcDesktop) << "start lock not taken";
                break;
            }
            QThread::msleep(5);
        }
    }
    ~StartLock() {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    StartLock(const StartLock&) = delete;
    StartLock& operator=(const StartLock&) = delete;

private:
    int m_fd = -1;
};

// Only these failures mean that nobody listens; any other (a busy running
// copy, for one) leaves the socket alone.
bool NobodyListens(QLocalSocket::LocalSocketError error) {
    return error == QLocalSocket::ConnectionRefusedError ||
           error == QLocalSocket::ServerNotFoundError;
}

QString SocketPath(const QString& program) {
    const QString folder = PrivateRuntimeFolder(program);
    if (folder.isEmpty())
        return {};
    return folder + u'/' + program + u'-' + DisplayKey() + QStringLiteral(".socket");
}

} // namespace

SingleInstance::SingleInstance(const QString& program, QObject* parent)
    : QObject(parent), m_socketPath(SocketPath(program)) {}

bool SingleInstance::runningCopyAnswers(const QString& program) {
    const QByteArray path = NativeFromPath(SocketPath(program));
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (path.isEmpty() || size_t(path.size()) >= sizeof address.sun_path)
        return false;
    std::memcpy(address.sun_path, path.constData(), size_t(path.size()));
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    // EAGAIN: a listener whose backlog is full, busy but there.
    const bool answers =
        ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0 ||
        errno == EAGAIN;
    ::close(fd);
    return answers;
}

SingleInstance::~SingleInstance() = default;

bool SingleInstance::isListening() const {
    return m_server && m_server->isListening();
}

void SingleInstance::setClientTimeout(std::chrono::milliseconds limit) {
    m_clientTimeout = limit;
    if (m_server)
        m_server->setClientTimeout(limit);
}

bool SingleInstance::tryBecomePrimary() {
    if (m_server || m_socketPath.isEmpty())
        return true;
    const StartLock lock(m_socketPath + QStringLiteral(".lock"));
    if (connectToPrimary())
        return false;
    const bool stale = NobodyListens(m_link->error());
    delete m_link;
    m_link = nullptr;
    // A copy that is there but slow to answer keeps its place; handOff tries
    // it again.
    if (!stale)
        return false;
    // What is left there belongs to a copy that ended without cleaning up.
    ::unlink(NativeFromPath(m_socketPath).constData());
    listen();
    return true;
}

void SingleInstance::listen() {
    m_server = new HandOffServer(this);
    m_server->setClientTimeout(m_clientTimeout);
    connect(m_server, &HandOffServer::pathReceived, this, &SingleInstance::pathReceived);
    connect(m_server, &HandOffServer::activationRequested, this,
            &SingleInstance::activationRequested);
    if (!m_server->listen(m_socketPath))
        qCDebug(lcDesktop) << "cannot listen on" << m_socketPath << m_server->errorString();
}

bool SingleInstance::connectToPrimary() {
    delete m_link;
    m_link = new QLocalSocket(this);
    m_link->connectToServer(m_socketPath);
    return m_link->waitForConnected(int(kConnectLimit.count()));
}

bool SingleInstance::linked() const {
    return m_link && m_link->state() == QLocalSocket::ConnectedState;
}

SingleInstance::HandOffResult SingleInstance::handOff(const QStringList& absolutePaths,
                                                      const QByteArray& activationToken) {
    QStringList paths;
    for (const QString& path : absolutePaths) {
        if (qsizetype(path.size()) * 2 <= qsizetype(handoff::kMaxPathBytes))
            paths.append(path);
    }
    QList<QByteArray> frames;
    for (const QString& path : std::as_const(paths))
        frames.append(handoff::EncodePath(path));
    // A token cut short would be worthless: send none instead.
    frames.append(handoff::EncodeActivate(
        activationToken.size() <= qsizetype(handoff::kMaxTokenBytes) ? activationToken
                                                                     : QByteArray()));

    qsizetype sent = 0;
    auto pause = kFirstRetryPause;
    bool answering = !m_socketPath.isEmpty();
    for (int attempt = 1; answering && sent < frames.size() && attempt <= kHandOffAttempts;
         ++attempt) {
        if (attempt > 1) {
            QThread::msleep(qulonglong(pause.count()) +
                            QRandomGenerator::global()->bounded(quint32(pause.count())));
            pause *= 2;
        }
        if (!linked() && !connectToPrimary())
            continue;
        while (sent < frames.size()) {
            const Answer answer = sendFrame(frames[sent]);
            if (answer != Answer::Taken) {
                qCDebug(lcDesktop)
                    << (answer == Answer::NoAnswer ? "hand-off unanswered" : "hand-off cut off")
                    << "at attempt" << attempt;
                answering = answer == Answer::ConnectionLost;
                break;
            }
            ++sent;
        }
    }
    if (m_link)
        m_link->disconnectFromServer();
    HandOffResult result;
    result.complete = sent == frames.size();
    result.undelivered = paths.mid(std::min(sent, paths.size()));
    return result;
}

SingleInstance::Answer SingleInstance::sendFrame(const QByteArray& frame) {
    const QDeadlineTimer deadline(kAckLimit);
    m_link->write(frame);
    while (m_link->bytesToWrite() > 0) {
        if (!m_link->waitForBytesWritten(int(deadline.remainingTime())))
            return failure();
    }
    while (m_link->bytesAvailable() < 1) {
        if (!m_link->waitForReadyRead(int(deadline.remainingTime())))
            return failure();
    }
    char answer = 0;
    return m_link->getChar(&answer) && answer == handoff::kAck ? Answer::Taken : Answer::NoAnswer;
}

// A connection that ended may be made again; one that stays open without an
// answer belongs to a running copy that does not answer.
SingleInstance::Answer SingleInstance::failure() const {
    return linked() ? Answer::NoAnswer : Answer::ConnectionLost;
}

QStringList SingleInstance::absolutePaths(const QStringList& arguments) {
    QStringList paths;
    paths.reserve(arguments.size());
    for (const QString& argument : arguments)
        paths.append(ExpandFileNameW(argument));
    return paths;
}

QByteArray SingleInstance::activationTokenFromEnvironment() {
    const QByteArray wayland = qgetenv("XDG_ACTIVATION_TOKEN");
    return wayland.isEmpty() ? qgetenv("DESKTOP_STARTUP_ID") : wayland;
}

} // namespace namido
