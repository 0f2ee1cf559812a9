#pragma once

// The running copy's side of the hand-off: a local server that accepts only
// peers of this user and turns their frames into signals on the UI thread.

#include "platform/HandOffProtocol.h"

#include <QLocalServer>
#include <QTimer>

#include <chrono>

class QLocalSocket;

namespace namido {

class HandOffServer : public QLocalServer {
    Q_OBJECT
public:
    explicit HandOffServer(QObject* parent = nullptr);
    // A connection that does not complete a frame within this time is dropped.
    void setClientTimeout(std::chrono::milliseconds limit) { m_clientTimeout = limit; }

signals:
    void pathReceived(const QString& path);
    void activationRequested(const QByteArray& token);

protected:
    void incomingConnection(quintptr descriptor) override;

private:
    std::chrono::milliseconds m_clientTimeout{10000};
};

// One accepted peer. It lives until the peer hangs up, breaks the protocol or
// stays silent past the time limit.
class HandOffConnection : public QObject {
    Q_OBJECT
public:
    HandOffConnection(qintptr descriptor, std::chrono::milliseconds timeout, QObject* parent);

signals:
    void pathReceived(const QString& path);
    void activationRequested(const QByteArray& token);

private:
    void readFrames();
    void deliver(const handoff::Frame& frame);
    void drop();

    QLocalSocket* m_socket;
    handoff::FrameReader m_reader;
    QTimer m_deadline;
};

// True when the process at the other end of the connected local socket runs
// as this process's effective user.
bool PeerIsSameUser(qintptr descriptor);

} // namespace namido
