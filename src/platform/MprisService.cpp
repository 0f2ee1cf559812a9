#include "platform/MprisService.h"

#include "platform/MprisAdaptors.h"
#include "unicode/NativePaths.h"

#include <QCoreApplication>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QUrl>

#include <cmath>
#include <utility>

namespace namido {
namespace {

const QString kPlayerInterface = QStringLiteral("org.mpris.MediaPlayer2.Player");
const QString kNoTrack = QStringLiteral("/org/mpris/MediaPlayer2/TrackList/NoTrack");
// The player's state changes in many places (its buttons and keys, the end
// of a medium, the engine); reading it a few times a second catches every
// change without each of them having to report. Often enough that a
// desktop's play button follows the player at once.
constexpr int kPollMs = 250;
// A position that differs from the expected one by more than this was sought.
constexpr qint64 kJumpUs = 1'000'000;

} // namespace

QString MprisService::TrackPath(quint64 trackNumber) {
    return QStringLiteral("/org/namido3/track/%1").arg(trackNumber);
}

MprisService::MprisService(MprisPlayer& player, QDBusConnection bus, QObject* parent)
    : QObject(parent), m_player(player), m_bus(std::move(bus)) {
    if (!m_bus.isConnected())
        return;
    new MprisRootAdaptor(this);
    new MprisPlayerAdaptor(this);
    if (!m_bus.registerObject(kObjectPath.toString(), this, QDBusConnection::ExportAdaptors))
        return;
    // A second player on the same bus (another desktop session of the same
    // user) takes a name of its own, as media key services expect.
    const QString instanceName =
        kServiceName.toString() +
        QStringLiteral(".instance%1").arg(QCoreApplication::applicationPid());
    for (const QString& name : {kServiceName.toString(), instanceName}) {
        if (m_bus.registerService(name)) {
            m_serviceName = name;
            break;
        }
    }
    if (m_serviceName.isEmpty()) {
        m_bus.unregisterObject(kObjectPath.toString());
        return;
    }
    m_last = m_player.status();
    m_announced = PlayerProperties(m_last);
    m_sinceLast.start();
    m_poll.setInterval(kPollMs);
    connect(&m_poll, &QTimer::timeout, this, &MprisService::refresh);
    m_poll.start();
}

MprisService::~MprisService() {
    if (m_serviceName.isEmpty())
        return;
    m_bus.unregisterService(m_serviceName);
    m_bus.unregisterObject(kObjectPath.toString());
}

QString MprisService::PlaybackStatusName(MprisStatus::Playback playback) {
    switch (playback) {
    case MprisStatus::Playback::Playing:
        return QStringLiteral("Playing");
    case MprisStatus::Playback::Paused:
        return QStringLiteral("Paused");
    case MprisStatus::Playback::Stopped:
        break;
    }
    return QStringLiteral("Stopped");
}

QVariantMap MprisService::Metadata(const MprisStatus& status) {
    if (status.path.isEmpty())
        return {{QStringLiteral("mpris:trackid"), QVariant::fromValue(QDBusObjectPath(kNoTrack))}};
    QVariantMap metadata{
        {QStringLiteral("mpris:trackid"),
         QVariant::fromValue(QDBusObjectPath(TrackPath(status.trackNumber)))},
        {QStringLiteral("xesam:url"), QString::fromLatin1(FileUrlFromPath(status.path))},
        {QStringLiteral("xesam:title"), status.title},
    };
    if (status.lengthUs > 0)
        metadata.insert(QStringLiteral("mpris:length"), qlonglong(status.lengthUs));
    return metadata;
}

QVariantMap MprisService::PlayerProperties(const MprisStatus& status) {
    return {
        {QStringLiteral("PlaybackStatus"), PlaybackStatusName(status.playback)},
        {QStringLiteral("LoopStatus"),
         status.loop ? QStringLiteral("Track") : QStringLiteral("None")},
        {QStringLiteral("Rate"), status.rate},
        {QStringLiteral("MinimumRate"), status.minimumRate},
        {QStringLiteral("MaximumRate"), status.maximumRate},
        {QStringLiteral("Metadata"), Metadata(status)},
        {QStringLiteral("Volume"), status.volume},
        {QStringLiteral("CanGoNext"), status.canGoNext},
        {QStringLiteral("CanGoPrevious"), status.canGoPrevious},
        {QStringLiteral("CanPlay"), status.canPlay},
        {QStringLiteral("CanPause"), status.canPause},
        {QStringLiteral("CanSeek"), status.canSeek},
    };
}

void MprisService::refresh() {
    if (m_serviceName.isEmpty())
        return;
    const MprisStatus now = m_player.status();
    const QVariantMap properties = PlayerProperties(now);
    QVariantMap changed;
    for (auto it = properties.begin(); it != properties.end(); ++it) {
        if (m_announced.value(it.key()) != it.value())
            changed.insert(it.key(), it.value());
    }
    if (!changed.isEmpty())
        announce(kPlayerInterface, changed);
    m_announced = properties;
    if (positionJumped(now))
        emit Seeked(now.positionUs);
    m_last = now;
    m_sinceLast.restart();
}

// Where the position should be had it only played on since the last reading.
bool MprisService::positionJumped(const MprisStatus& now) const {
    if (now.path.isEmpty() || now.trackNumber != m_last.trackNumber)
        return false;
    qint64 expected = m_last.positionUs;
    if (m_last.playback == MprisStatus::Playback::Playing)
        expected += qint64(m_sinceLast.elapsed() * 1000 * m_last.rate);
    return std::llabs(now.positionUs - expected) > kJumpUs;
}

void MprisService::announce(const QString& interface, const QVariantMap& changed) {
    QDBusMessage signal = QDBusMessage::createSignal(
        kObjectPath.toString(), QStringLiteral("org.freedesktop.DBus.Properties"),
        QStringLiteral("PropertiesChanged"));
    signal << interface << changed << QStringList();
    m_bus.send(signal);
}

void MprisService::seekBy(qint64 offsetUs) {
    const MprisStatus status = m_player.status();
    if (!status.canSeek)
        return;
    const qint64 target = std::max<qint64>(status.positionUs + offsetUs, 0);
    if (status.lengthUs > 0 && target > status.lengthUs) {
        // Past the end: on to the next, as the desktop expects.
        m_player.next();
        refresh();
        return;
    }
    setPosition(TrackPath(status.trackNumber), target);
}

void MprisService::setPosition(const QString& trackPath, qint64 positionUs) {
    const MprisStatus status = m_player.status();
    // A request meant for another track, or outside this one, is ignored.
    if (!status.canSeek || status.path.isEmpty() || trackPath != TrackPath(status.trackNumber) ||
        positionUs < 0 || (status.lengthUs > 0 && positionUs > status.lengthUs))
        return;
    m_player.seekTo(positionUs);
    // The next reading must not take the seek for a jump of its own.
    m_last = status;
    m_last.positionUs = positionUs;
    m_sinceLast.restart();
    emit Seeked(positionUs);
}

void MprisService::openUri(const QString& uri) {
    const QUrl url(uri);
    if (url.isLocalFile())
        m_player.openFile(PathFromFileUrl(url));
}

} // namespace namido
