#include "platform/HandOffServer.h"

#include "platform/PlatformLog.h"
#include "unicode/NativePaths.h"

#include <QLocalSocket>
#include <QSocketNotifier>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <optional>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#include <vector>

namespace namido {
namespace {

using namespace std::chrono_literals;

// As deep as the system allows: every second copy of a large selection
// opened at once waits there to be read.
constexpr int kBacklog = SOMAXCONN;
constexpr auto kResumeAfter = 100ms;

// True when the peer's first bytes are already waiting to be read.
bool HasWaitingBytes(int descriptor) {
    char byte;
    return ::recv(descriptor, &byte, 1, MSG_PEEK | MSG_DONTWAIT) > 0;
}

std::optional<FileIdentity> IdentityOf(const QByteArray& path) {
    struct stat info {};
    if (::lstat(path.constData(), &info) != 0)
        return std::nullopt;
    return FileIdentity{quint64(info.st_dev), quint64(info.st_ino)};
}

// A copy that took the path over after this one keeps its socket.
void RemoveIfStill(const QByteArray& path, const std::optional<FileIdentity>& identity) {
    if (identity && IdentityOf(path) == identity)
        ::unlink(path.constData());
}

// The sockets this process listens on, removed also when the process ends by
// exit() without unwinding: Qt ends the program that way at once when its
// display connection breaks (the X server or the compositor went away).
class SocketFilesAtExit {
public:
    static SocketFilesAtExit& instance() {
        static SocketFilesAtExit* const files = [] {
            auto* made = new SocketFilesAtExit;
            std::atexit([] { SocketFilesAtExit::instance().removeAll(); });
            return made;
        }();
        return *files;
    }
    void add(const QByteArray& path, const std::optional<FileIdentity>& identity) {
        const std::lock_guard lock(m_mutex);
        m_files.push_back({path, identity});
    }
    void remove(const QByteArray& path) {
        const std::lock_guard lock(m_mutex);
        std::erase_if(m_files, [&](const Entry& entry) { return entry.path == path; });
    }

private:
    struct Entry {
        QByteArray path;
        std::optional<FileIdentity> identity;
    };
    void removeAll() {
        const std::lock_guard lock(m_mutex);
        for (const Entry& entry : m_files)
            RemoveIfStill(entry.path, entry.identity);
        m_files.clear();
    }
    std::mutex m_mutex;
    std::vector<Entry> m_files;
};

} // namespace

bool PeerIsSameUser(qintptr descriptor) {
    struct ucred peer {};
    socklen_t size = sizeof(peer);
    if (::getsockopt(static_cast<int>(descriptor), SOL_SOCKET, SO_PEERCRED, &peer, &size) != 0)
        return false;
    return size == sizeof(peer) && peer.uid == ::geteuid();
}

HandOffServer::HandOffServer(QObject* parent) : QObject(parent) {
    m_resume.setSingleShot(true);
    m_resume.setInterval(kResumeAfter);
    connect(&m_resume, &QTimer::timeout, this, [this] {
        if (m_notifier)
            m_notifier->setEnabled(true);
    });
}

HandOffServer::~HandOffServer() {
    if (m_spare >= 0)
        ::close(m_spare);
    if (m_listener < 0)
        return;
    ::close(m_listener);
    const QByteArray native = NativeFromPath(m_path);
    SocketFilesAtExit::instance().remove(native);
    RemoveIfStill(native, m_identity);
}

bool HandOffServer::listen(const QString& path) {
    const QByteArray native = NativeFromPath(path);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (native.isEmpty() || size_t(native.size()) >= sizeof(address.sun_path)) {
        m_error = QStringLiteral("socket path too long");
        return false;
    }
    std::memcpy(address.sun_path, native.constData(), size_t(native.size()));
    const int listener = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (listener < 0 ||
        ::bind(listener, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0 ||
        ::listen(listener, kBacklog) != 0) {
        m_error = QString::fromLocal8Bit(std::strerror(errno));
        if (listener >= 0)
            ::close(listener);
        return false;
    }
    m_listener = listener;
    m_path = path;
    m_identity = IdentityOf(native);
    SocketFilesAtExit::instance().add(native, m_identity);
    keepSpareDescriptor();
    m_notifier = new QSocketNotifier(listener, QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &HandOffServer::acceptPending);
    return true;
}

void HandOffServer::acceptPending() {
    for (;;) {
        int peer = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
        bool outOfDescriptors = false;
        if (peer < 0 && (errno == EMFILE || errno == ENFILE) && m_spare >= 0) {
            ::close(m_spare);
            m_spare = -1;
            outOfDescriptors = true;
            peer = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
        }
        const int error = errno;
        if (peer >= 0)
            takePeer(peer, !outOfDescriptors && idlePeerCount() < kMaxIdlePeers);
        keepSpareDescriptor();
        if (peer >= 0 || error == EINTR || error == ECONNABORTED)
            continue;
        if (error != EAGAIN && error != EWOULDBLOCK) {
            // Out of descriptors with none to spare, or out of memory: the
            // connections wait in the backlog and are looked at again shortly.
            qCDebug(lcDesktop) << "hand-off accept failed:" << std::strerror(error);
            m_notifier->setEnabled(false);
            m_resume.start();
        }
        return;
    }
}

void HandOffServer::keepSpareDescriptor() {
    if (m_spare < 0)
        m_spare = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
}

int HandOffServer::idlePeerCount() const {
    return int(
        std::count_if(m_peers.begin(), m_peers.end(), [](const QPointer<HandOffConnection>& peer) {
            return peer && peer->idle();
        }));
}

void HandOffServer::takePeer(int descriptor, bool roomForIdle) {
    if (!PeerIsSameUser(descriptor)) {
        qCDebug(lcDesktop) << "hand-off from another user refused";
        ::close(descriptor);
        return;
    }
    const bool spoke = HasWaitingBytes(descriptor);
    m_peers.remove_if([](const QPointer<HandOffConnection>& peer) { return peer.isNull(); });
    if (!spoke && !roomForIdle && !dropLongestSilentPeer()) {
        qCDebug(lcDesktop) << "idle hand-off peer turned away";
        ::close(descriptor);
        return;
    }
    auto* connection = new HandOffConnection(descriptor, spoke, m_clientTimeout, this);
    connect(connection, &HandOffConnection::pathReceived, this, &HandOffServer::pathReceived);
    connect(connection, &HandOffConnection::activationRequested, this,
            &HandOffServer::activationRequested);
    m_peers.emplace_back(connection);
}

bool HandOffServer::dropLongestSilentPeer() {
    // The peers are in the order they came: the first idle one has been silent
    // longest. One whose first bytes are just arriving is about to speak.
    const auto silent = std::find_if(m_peers.begin(), m_peers.end(), [](const auto& peer) {
        return peer && peer->idle() && !HasWaitingBytes(int(peer->descriptor()));
    });
    if (silent == m_peers.end())
        return false;
    qCDebug(lcDesktop) << "longest silent hand-off peer dropped for a newcomer";
    (*silent)->drop();
    m_peers.erase(silent);
    return true;
}

HandOffConnection::HandOffConnection(qintptr descriptor, bool spoke,
                                     std::chrono::milliseconds timeout, QObject* parent)
    : QObject(parent), m_socket(new QLocalSocket(this)), m_spoke(spoke) {
    m_socket->setSocketDescriptor(descriptor);
    m_deadline.setSingleShot(true);
    m_deadline.setInterval(timeout);
    connect(&m_deadline, &QTimer::timeout, this, [this] {
        // After a long busy spell of the UI thread, what the peer sent may
        // still wait in the socket: read it before judging the peer. A whole
        // message among it starts the time limit again; part of one does not.
        const QPointer<HandOffConnection> alive(this);
        m_socket->waitForReadyRead(0);
        if (!alive || m_deadline.isActive())
            return;
        qCDebug(lcDesktop) << "hand-off peer too slow, dropped";
        drop();
    });
    connect(m_socket, &QLocalSocket::readyRead, this, &HandOffConnection::readFrames);
    connect(m_socket, &QLocalSocket::disconnected, this, &QObject::deleteLater);
    m_deadline.start();
}

void HandOffConnection::readFrames() {
    const QByteArray bytes = m_socket->readAll();
    m_spoke = m_spoke || !bytes.isEmpty();
    m_reader.append(bytes);
    QPointer<HandOffConnection> alive(this);
    while (auto frame = m_reader.next()) {
        deliver(*frame);
        // A receiver may have run a nested event loop in which this
        // connection ended.
        if (!alive)
            return;
        m_socket->write(&handoff::kAck, 1);
        m_deadline.start();
    }
    if (m_reader.broken()) {
        qCDebug(lcDesktop) << "malformed hand-off message, peer dropped";
        drop();
    }
}

void HandOffConnection::deliver(const handoff::Frame& frame) {
    if (frame.kind == handoff::FrameKind::Path)
        emit pathReceived(frame.path);
    else
        emit activationRequested(frame.token);
}

qintptr HandOffConnection::descriptor() const {
    return m_socket->socketDescriptor();
}

void HandOffConnection::drop() {
    m_deadline.stop();
    m_socket->abort();
    deleteLater();
}

} // namespace namido
