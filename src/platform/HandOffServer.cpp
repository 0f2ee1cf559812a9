#include "platform/HandOffServer.h"

#include "platform/PlatformLog.h"

#include <QLocalSocket>
#include <QPointer>

#include <sys/socket.h>
#include <unistd.h>

namespace namido {

bool PeerIsSameUser(qintptr descriptor) {
    struct ucred peer {};
    socklen_t size = sizeof(peer);
    if (::getsockopt(static_cast<int>(descriptor), SOL_SOCKET, SO_PEERCRED, &peer, &size) != 0)
        return false;
    return size == sizeof(peer) && peer.uid == ::geteuid();
}

HandOffServer::HandOffServer(QObject* parent) : QLocalServer(parent) {}

void HandOffServer::incomingConnection(quintptr descriptor) {
    const auto socket = static_cast<qintptr>(descriptor);
    if (!PeerIsSameUser(socket)) {
        qCDebug(lcDesktop) << "hand-off from another user refused";
        ::close(static_cast<int>(socket));
        return;
    }
    auto* connection = new HandOffConnection(socket, m_clientTimeout, this);
    connect(connection, &HandOffConnection::pathReceived, this, &HandOffServer::pathReceived);
    connect(connection, &HandOffConnection::activationRequested, this,
            &HandOffServer::activationRequested);
}

HandOffConnection::HandOffConnection(qintptr descriptor, std::chrono::milliseconds timeout,
                                     QObject* parent)
    : QObject(parent), m_socket(new QLocalSocket(this)) {
    m_socket->setSocketDescriptor(descriptor);
    m_deadline.setSingleShot(true);
    m_deadline.setInterval(timeout);
    connect(&m_deadline, &QTimer::timeout, this, [this] {
        qCDebug(lcDesktop) << "hand-off peer too slow, dropped";
        drop();
    });
    connect(m_socket, &QLocalSocket::readyRead, this, &HandOffConnection::readFrames);
    connect(m_socket, &QLocalSocket::disconnected, this, &QObject::deleteLater);
    m_deadline.start();
}

void HandOffConnection::readFrames() {
    m_reader.append(m_socket->readAll());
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

void HandOffConnection::drop() {
    m_deadline.stop();
    m_socket->abort();
    deleteLater();
}

} // namespace namido
