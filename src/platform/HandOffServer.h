#pragma once

// The running copy's side of the hand-off: a local server that accepts only
// peers of this user and turns their frames into signals on the UI thread.

#include "platform/HandOffProtocol.h"

#include <QPointer>
#include <QTimer>

#include <chrono>
#include <list>
#include <optional>

class QLocalSocket;
class QSocketNotifier;

namespace namido {

// A second copy sends its frame within milliseconds of connecting; one that
// stays silent this long is dropped.
inline constexpr std::chrono::milliseconds kDefaultClientTimeout{5000};

// Which file a path names, to tell the socket file from one put in its place.
struct FileIdentity {
    quint64 device = 0;
    quint64 inode = 0;
    bool operator==(const FileIdentity&) const = default;
};

// One accepted peer. It lives until the peer hangs up, breaks the protocol or
// stays silent past the time limit.
class HandOffConnection : public QObject {
    Q_OBJECT
public:
    // `spoke`: the peer's first bytes were already waiting.
    HandOffConnection(qintptr descriptor, bool spoke, std::chrono::milliseconds timeout,
                      QObject* parent);
    // Hangs up on the peer; the object goes at the next turn of the event loop.
    void drop();
    // True while the peer has sent nothing at all.
    bool idle() const { return !m_spoke; }
    qintptr descriptor() const;

signals:
    void pathReceived(const QString& path);
    void activationRequested(const QByteArray& token);

private:
    void readFrames();
    void deliver(const handoff::Frame& frame);

    QLocalSocket* m_socket;
    handoff::FrameReader m_reader;
    QTimer m_deadline;
    bool m_spoke;
};

// Listens on its own socket rather than through QLocalServer, which stops
// listening (and removes its socket file) at the first failed accept: a flood
// of connections up to the open-file limit must not turn the next start into a
// second running copy.
//
// Every connection waiting in the backlog is taken and read, and a peer is
// never dropped before its own time limit runs out once it has spoken. What is
// bounded is the number of idle peers, those that have sent nothing yet: while
// kMaxIdlePeers of them are held, or the process has no descriptor left but a
// spare one, a newcomer that has sent nothing takes the place of the peer
// silent longest. Held silent peers thus never lock out the next copy, which
// may be slower to write than the running copy is to accept it. A second copy
// writes its message right after connecting, and tries again when hung up on.
class HandOffServer : public QObject {
    Q_OBJECT
public:
    explicit HandOffServer(QObject* parent = nullptr);
    // Closes the socket and removes its file; an exit() that skips this
    // still removes the file.
    ~HandOffServer() override;
    HandOffServer(const HandOffServer&) = delete;
    HandOffServer& operator=(const HandOffServer&) = delete;

    // Listens on a socket file at `path`, which must not exist.
    bool listen(const QString& path);
    bool isListening() const { return m_listener >= 0; }
    QString errorString() const { return m_error; }

    // A connection that does not complete a frame within this time is dropped.
    void setClientTimeout(std::chrono::milliseconds limit) { m_clientTimeout = limit; }
    int idlePeerCount() const;

    static constexpr int kMaxIdlePeers = 32;

signals:
    void pathReceived(const QString& path);
    void activationRequested(const QByteArray& token);

private:
    void acceptPending();
    void takePeer(int descriptor, bool roomForIdle);
    // Makes room for a newcomer by hanging up on the idle peer that has been
    // silent longest; false when no peer is idle.
    bool dropLongestSilentPeer();
    // Holds a descriptor in reserve, given up to look at a newcomer when the
    // process has run out of them.
    void keepSpareDescriptor();

    int m_listener = -1;
    int m_spare = -1;
    QString m_path;
    std::optional<FileIdentity> m_identity;
    QString m_error;
    QSocketNotifier* m_notifier = nullptr;
    QTimer m_resume;
    std::list<QPointer<HandOffConnection>> m_peers;
    std::chrono::milliseconds m_clientTimeout{kDefaultClientTimeout};
};

// True when the process at the other end of the connected local socket runs
// as this process's effective user.
bool PeerIsSameUser(qintptr descriptor);

} // namespace namido
