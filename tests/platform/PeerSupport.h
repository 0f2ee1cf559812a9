#pragma once

// Running the test peer (instance_peer) and other helper processes while the
// test's own event loop keeps running, so a running copy inside the test can
// answer them.

#include "fixtures.h"

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <ostream>

namespace namido::test {

// The instance_peer helper built beside the tests.
QString PeerPath();

// Pumps the event loop until `done` holds or `limitMs` passes.
bool PumpUntil(const std::function<bool()>& done, int limitMs = 60000);

struct PeerResult {
    int exitCode = -1; // -1: did not end in time or crashed
    QByteArray output;
    QByteArray errors;
};

// Runs a helper process to its end (the event loop runs meanwhile).
// `asNobody` runs it as the unprivileged user "nobody" through setpriv.
PeerResult RunPeer(const QStringList& arguments, const QString& workingFolder = {},
                   bool asNobody = false);

// Starts the peer without waiting for it.
void StartPeer(QProcess& process, const QStringList& arguments, bool asNobody = false);

// Reads the next line the process prints, pumping the event loop meanwhile.
std::optional<QByteArray> NextLine(QProcess& process, int limitMs = 60000);

// Why processes cannot be run as another user here; empty when they can.
QString WhyNotAsNobody();

// Sets an environment variable for the life of the object; the old value
// (or its absence) comes back afterwards.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const QByteArray& value);
    ~ScopedEnv();
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    const char* m_name;
    std::optional<QByteArray> m_old;
};

// An unset value: ScopedEnv("DISPLAY", kUnset).
inline const QByteArray kUnset;

} // namespace namido::test
