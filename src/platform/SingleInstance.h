#pragma once

// One running copy per user and desktop session. The first copy listens on a
// local socket named after the program and the display; a later copy finds it
// there, hands over its file arguments one message at a time (see
// HandOffProtocol.h), asks it to come to the front and ends.

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QStringList>

#include <chrono>

class QLocalSocket;

namespace namido {

class HandOffServer;

class SingleInstance : public QObject {
    Q_OBJECT
public:
    explicit SingleInstance(const QString& program = QStringLiteral("namido3"),
                            QObject* parent = nullptr);
    ~SingleInstance() override;

    // The socket for this user and display; empty when no private folder is
    // usable (then every copy runs on its own).
    QString socketPath() const { return m_socketPath; }

    // True: this copy is the running copy and now listens for hand-offs (or
    // runs alone when it cannot listen). False: another copy answers; call
    // handOff next. Copies starting at the same moment are serialised by a
    // lock beside the socket, and a socket left by a crashed copy is replaced.
    bool tryBecomePrimary();
    bool isListening() const;

    struct HandOffResult {
        bool complete = false;   // every path and the request to come to the front
        QStringList undelivered; // the paths the running copy did not take
    };

    // Second copy: sends each path, waiting for the running copy to take it
    // before the next, then the request to come to the front with the desktop
    // activation token. A connection that ends before the running copy has
    // answered is made again, a few times over, and the sending goes on where
    // it stopped; a running copy that stays connected without answering is
    // given up. Paths longer than any file system allows are skipped.
    HandOffResult handOff(const QStringList& absolutePaths, const QByteArray& activationToken);

    // Whether a copy already listens on this user's and display's socket: a
    // connection made and dropped at once, before Qt starts, for a copy that
    // would only hand its files over and so need not load its media engine.
    // A copy in the middle of starting may be missed; the answer is a hint.
    static bool runningCopyAnswers(const QString& program = QStringLiteral("namido3"));

    // The arguments made absolute against this process's current folder.
    static QStringList absolutePaths(const QStringList& arguments);
    // $XDG_ACTIVATION_TOKEN (Wayland) or $DESKTOP_STARTUP_ID (X11); empty when
    // neither is set.
    static QByteArray activationTokenFromEnvironment();

    // How long the running copy waits for a peer to complete a message.
    void setClientTimeout(std::chrono::milliseconds limit);

signals:
    // Running copy, on the UI thread, in the order sent; the sender is
    // answered only after the receivers return.
    void pathReceived(const QString& path);
    void activationRequested(const QByteArray& token);

private:
    enum class Answer { Taken, ConnectionLost, NoAnswer };

    bool connectToPrimary();
    bool linked() const;
    Answer sendFrame(const QByteArray& frame);
    Answer failure() const;
    void listen();

    QString m_socketPath;
    HandOffServer* m_server = nullptr;
    QLocalSocket* m_link = nullptr;
    std::chrono::milliseconds m_clientTimeout{10000};
};

} // namespace namido
