/*
 * Answers D-Bus property reads and calls by passing them to the MprisService that each adaptor
 * holds. Reads take a fresh status and pick one field from it. Simple player commands and property
 * writes go through request, which refreshes the service afterwards, while seeking and opening go
 * to the service's own methods, which check them first. Raise and Quit reach the player directly,
 * with no refresh.
 */
#include "platform/MprisAdaptors.h"

#include "platform/PlayableTypes.h"

#include <algorithm>

namespace namido {

MprisRootAdaptor::MprisRootAdaptor(MprisService* service)
    : QDBusAbstractAdaptor(service), m_service(service) {}

QString MprisRootAdaptor::Identity() const {
    return QStringLiteral("ナミド3");
}

QString MprisRootAdaptor::DesktopEntry() const {
    return QStringLiteral("namido3");
}

QStringList MprisRootAdaptor::SupportedUriSchemes() const {
    return {QStringLiteral("file")};
}

QStringList MprisRootAdaptor::SupportedMimeTypes() const {
    // Built on the first call and kept for the life of the process.
    static const QStringList types = MimeTypesForExtensions(PlayableExtensions());
    return types;
}

void MprisRootAdaptor::Raise() {
    m_service->player().raise();
}

void MprisRootAdaptor::Quit() {
    m_service->player().quit();
}

MprisPlayerAdaptor::MprisPlayerAdaptor(MprisService* service)
    : QDBusAbstractAdaptor(service), m_service(service) {
    // Qt then passes on the service's signals whose signatures match one declared in this adaptor.
    // The adaptor emits Seeked nowhere itself, so it depends on this.
    setAutoRelaySignals(true);
}

QString MprisPlayerAdaptor::PlaybackStatus() const {
    return MprisService::PlaybackStatusName(m_service->status().playback);
}

QString MprisPlayerAdaptor::LoopStatus() const {
    return m_service->status().loop ? QStringLiteral("Track") : QStringLiteral("None");
}

// Any text other than "None" turns looping on, so a client that writes "Playlist" reads back
// "Track".
void MprisPlayerAdaptor::setLoopStatus(const QString& status) {
    // There is one medium at a time: repeating the playlist repeats the track.
    request([&](MprisPlayer& player) { player.setLoop(status != QLatin1String("None")); });
}

double MprisPlayerAdaptor::Rate() const {
    return m_service->status().rate;
}

void MprisPlayerAdaptor::setRate(double rate) {
    const MprisStatus status = m_service->status();
    // A rate of 0 asks for a pause, which has a request of its own; a rate
    // out of range is brought into it.
    if (!(rate > 0))
        return;
    // Not-a-number never gets here, because the negated test above is true for it as well as for
    // zero and negative rates. With a range of 0.5 to 2, a request for 3 sets 2.
    request([&](MprisPlayer& player) {
        player.setRate(std::clamp(rate, status.minimumRate, status.maximumRate));
    });
}

double MprisPlayerAdaptor::MinimumRate() const {
    return m_service->status().minimumRate;
}

double MprisPlayerAdaptor::MaximumRate() const {
    return m_service->status().maximumRate;
}

QVariantMap MprisPlayerAdaptor::Metadata() const {
    return MprisService::Metadata(m_service->status());
}

double MprisPlayerAdaptor::Volume() const {
    return m_service->status().volume;
}

void MprisPlayerAdaptor::setVolume(double volume) {
    // The clamp below would let not-a-number through, as each of its comparisons with the limits
    // is false.
    if (volume != volume) // not a number
        return;
    request([&](MprisPlayer& player) { player.setVolume(std::clamp(volume, 0.0, 1.0)); });
}

// Microseconds. PlayerProperties leaves the position out, so a client learns of it by reading it
// here or from Seeked.
qlonglong MprisPlayerAdaptor::Position() const {
    return m_service->status().positionUs;
}

bool MprisPlayerAdaptor::CanGoNext() const {
    return m_service->status().canGoNext;
}

bool MprisPlayerAdaptor::CanGoPrevious() const {
    return m_service->status().canGoPrevious;
}

bool MprisPlayerAdaptor::CanPlay() const {
    return m_service->status().canPlay;
}

bool MprisPlayerAdaptor::CanPause() const {
    return m_service->status().canPause;
}

bool MprisPlayerAdaptor::CanSeek() const {
    return m_service->status().canSeek;
}

void MprisPlayerAdaptor::Next() {
    request([](MprisPlayer& player) { player.next(); });
}

void MprisPlayerAdaptor::Previous() {
    request([](MprisPlayer& player) { player.previous(); });
}

void MprisPlayerAdaptor::Pause() {
    request([](MprisPlayer& player) { player.pause(); });
}

void MprisPlayerAdaptor::PlayPause() {
    request([](MprisPlayer& player) { player.playPause(); });
}

void MprisPlayerAdaptor::Stop() {
    request([](MprisPlayer& player) { player.stop(); });
}

void MprisPlayerAdaptor::Play() {
    request([](MprisPlayer& player) { player.play(); });
}

void MprisPlayerAdaptor::Seek(qlonglong offset) {
    // The offset is in microseconds and may be negative. At 5 s, an offset of -10,000,000 goes to
    // 0, while a target past a known length moves to the next medium. No request wrapper is
    // needed: the service refreshes or emits Seeked itself.
    m_service->seekBy(offset);
}

// The track id guards against a late call: the service ignores it once another medium is open, as
// the track number in the path no longer matches.
void MprisPlayerAdaptor::SetPosition(const QDBusObjectPath& trackId, qlonglong position) {
    m_service->setPosition(trackId.path(), position);
}

// A URI that is not a local file is ignored. Nothing is refreshed here, so the service's next poll
// announces the new medium.
void MprisPlayerAdaptor::OpenUri(const QString& uri) {
    m_service->openUri(uri);
}

} // namespace namido
