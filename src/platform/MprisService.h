#pragma once

// The player on the desktop's session bus as org.mpris.MediaPlayer2.namido3,
// so that the keyboard's media keys and the desktop's sound applet can see
// and drive it. Without a session bus, or when the name cannot be had,
// nothing is registered and nothing is reported.

#include "platform/MprisPlayer.h"

#include <QDBusConnection>
#include <QElapsedTimer>
#include <QObject>
#include <QTimer>
#include <QVariantMap>

namespace namido {

class MprisService : public QObject {
    Q_OBJECT
public:
    static constexpr QStringView kServiceName = u"org.mpris.MediaPlayer2.namido3";
    static constexpr QStringView kObjectPath = u"/org/mpris/MediaPlayer2";
    // The path of the track with the given number.
    static QString TrackPath(quint64 trackNumber);

    MprisService(MprisPlayer& player, QDBusConnection bus, QObject* parent = nullptr);
    ~MprisService() override;

    // The bus name held, or empty.
    QString serviceName() const { return m_serviceName; }

    // Reads the player's state now and announces what changed.
    void refresh();

    // The properties of org.mpris.MediaPlayer2.Player that announce their
    // changes, from one reading of the player's state.
    static QVariantMap PlayerProperties(const MprisStatus& status);
    static QVariantMap Metadata(const MprisStatus& status);
    static QString PlaybackStatusName(MprisStatus::Playback playback);

    MprisPlayer& player() { return m_player; }
    MprisStatus status() const { return m_player.status(); }

    // Requests from the bus that need more than one call of the player.
    void seekBy(qint64 offsetUs);
    void setPosition(const QString& trackPath, qint64 positionUs);
    void openUri(const QString& uri);

signals:
    // The position moved other than by playing on: the bus's Seeked signal.
    void Seeked(qlonglong positionUs);

private:
    void announce(const QString& interface, const QVariantMap& changed);
    bool positionJumped(const MprisStatus& now) const;

    MprisPlayer& m_player;
    QDBusConnection m_bus;
    QString m_serviceName;
    QVariantMap m_announced;
    MprisStatus m_last;
    QElapsedTimer m_sinceLast;
    QTimer m_poll;
};

} // namespace namido
