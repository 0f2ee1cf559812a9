// DVD mode: playbin on a dvd:// location (rsndvdbin, with dvdspu for the menu
// highlights), the navigator's commands and its events.
//
// What rsndvdbin in GStreamer 1.22 does, and what this file relies on:
// - position and duration in the "title" format give the current title (0 in
//   a menu) and the number of titles; in "chapter" the current chapter (from
//   1) and the chapters of the title; in TIME the time in the title and its
//   length. Title and chapter run about a second ahead of the picture.
// - a seek while a still menu shows never returns or wedges the pipeline, so
//   every seek first asks for the title and none is made in a menu; there only
//   navigation events go to the source.
// - navigation events go to playbin's GstNavigation only, which hands them to
//   the video output once: sent to the whole pipeline they reach the source
//   twice. The scaler on the way maps the frame's pixels to the DVD's.
// - the rate is a flushing seek from the current time.
// - there is no time event of its own: the time, title and chapter are polled.
#include "media/dvd/DiscVolume.h"
#include "media/dvd/DvdSource.h"
#include "media/engine/EngineErrors.h"
#include "media/engine/EnginePrivate.h"
#include "unicode/NativePaths.h"

#include <gst/video/navigation.h>

#include <algorithm>

namespace namido::media {

namespace {

DvdTimecode timecodeOf(gint64 ns) {
    constexpr int kFramesPerSecond = 30;
    const gint64 seconds = std::clamp<gint64>(ns / GST_SECOND, 0, 255 * 3600);
    DvdTimecode time;
    time.hours = quint8(seconds / 3600);
    time.minutes = quint8(seconds % 3600 / 60);
    time.seconds = quint8(seconds % 60);
    time.frames = quint8(ns % GST_SECOND * kFramesPerSecond / GST_SECOND);
    return time;
}

} // namespace

void MediaEngine::renderDvd(const QString& path) {
    if (!d->isActive() || d->mode != GraphMode::Dvd)
        throw standardError(GST_CORE_ERROR, GST_CORE_ERROR_STATE_CHANGE, code::kEngineInactive);
    d->emptyGraph();
    d->renewStaleGraph();
    const QString drive = path.isEmpty() ? defaultDvdDevice() : QString();
    const QByteArray location = drive.isEmpty() ? dvdLocation(path) : NativeFromPath(drive);
    const QByteArray uri = dvdUri(location);
    if (uri.isEmpty())
        throw standardError(GST_RESOURCE_ERROR, GST_RESOURCE_ERROR_NOT_FOUND,
                            errorCode(GST_RESOURCE_ERROR, GST_RESOURCE_ERROR_NOT_FOUND));
    setDvdLocation(d->playbin(), location);
    d->render(uri.constData());
    if (!drive.isEmpty()) {
        d->watchDrive(drive);
        if (const auto volume = readDiscVolume(drive))
            d->disc = DvdDisc{volume->label, volume->bytes, volume->created};
    }
    d->dvdClock.start();
    d->readStreams();
}

void MediaEngine::Private::prepareDvdSource() {
    handDvdLocationToSource(playbin());
}

std::optional<DvdDisc> MediaEngine::dvdDisc() const {
    return d->dvdRendered() ? d->disc : std::nullopt;
}

bool MediaEngine::dvdAvailable() const {
    return d->dvdRendered();
}

std::optional<gint64> MediaEngine::Private::dvdQuery(DvdFormat format, bool duration) const {
    return media::dvdQuery(playbin(), format, duration);
}

unsigned MediaEngine::Private::dvdTitleNow() const {
    return unsigned(dvdQuery(titleFormat(), false).value_or(0));
}

bool MediaEngine::Private::dvdSeek(double seekRate, DvdFormat format, gint64 position,
                                   GstSeekFlags flags) {
    if (!dvdInTitle())
        return false;
    const double playable = playableRate(seekRate);
    if (!gst_element_seek(playbin(), playable, static_cast<GstFormat>(format), flags,
                          GST_SEEK_TYPE_SET, position, GST_SEEK_TYPE_NONE, GST_CLOCK_TIME_NONE))
        return false;
    segmentRate = playable;
    return true;
}

void MediaEngine::dvdShowRootMenu() {
    if (d->dvdRendered())
        gst_navigation_send_command(GST_NAVIGATION(d->playbin()),
                                    GST_NAVIGATION_COMMAND_DVD_ROOT_MENU);
}

void MediaEngine::dvdNextChapter() {
    d->stepChapter(+1);
}

void MediaEngine::dvdPreviousChapter() {
    d->stepChapter(-1);
}

// A flushing seek made while the previous seek (or a pause) is still landing
// can leave the video output waiting for a preroll that never ends, playback
// frozen: steps and speed changes wait for the pipeline to settle.
bool MediaEngine::Private::dvdSettled() const {
    return gst_element_get_state(playbin(), nullptr, nullptr, 0) != GST_STATE_CHANGE_ASYNC;
}

// A step beyond the first or the last chapter of the title is refused, as is
// one while the pipeline has not settled. The step keeps the speed asked for,
// which is checked again once the navigator reports the title after it.
void MediaEngine::Private::stepChapter(int step) {
    if (!dvdInTitle() || !dvdSettled())
        return;
    const std::optional<gint64> chapter = dvdQuery(chapterFormat(), false);
    const std::optional<gint64> count = dvdQuery(chapterFormat(), true);
    if (!chapter || !count)
        return;
    const gint64 target = *chapter + step;
    if (target >= 1 && target <= *count && dvdSeek(dvdSpeed, chapterFormat(), target))
        dvdSpeedToCheck = true;
}

void MediaEngine::dvdPause() {
    if (!d->dvdInTitle())
        return;
    gst_element_set_state(d->playbin(), GST_STATE_PAUSED);
    d->stopped = false;
}

// A jump plays at normal speed, until another speed is asked for.
bool MediaEngine::dvdPlayAtTime(unsigned title, const DvdTimecode& time) {
    if (!d->dvdInTitle() || title != d->dvdTitleNow())
        return false;
    const gint64 seconds = time.hours * 3600 + time.minutes * 60 + time.seconds;
    if (!d->dvdSeek(1.0, GST_FORMAT_TIME, seconds * GST_SECOND))
        return false;
    d->dvdSpeed = 1.0;
    d->dvdSpeedToCheck = false;
    gst_element_set_state(d->playbin(), GST_STATE_PLAYING);
    d->stopped = false;
    return true;
}

// Right after a jump or a chapter step the navigator briefly reports no title,
// as in a menu, where no seek may be made, and the pipeline has not settled:
// the speed is then applied at the next poll that finds a title in a settled
// pipeline (applyDvdSpeed).
void MediaEngine::dvdPlayForwards(double speed) {
    if (!d->dvdRendered())
        return;
    d->dvdSpeed = playableRate(speed);
    d->dvdSpeedToCheck = true;
    d->applyDvdSpeed();
}

void MediaEngine::Private::applyDvdSpeed() {
    if (!dvdSpeedToCheck || !dvdInTitle() || !dvdSettled())
        return;
    // Not again when the pipeline already plays at that speed (the video
    // output's segment may lag behind a seek just made: then once more).
    if (dvdSpeed == segmentRate && dvdSpeed == q->playbackRate()) {
        dvdSpeedToCheck = false;
        return;
    }
    // Without a flush: a flushing seek soon after a jump can leave the video
    // output waiting for a preroll that never comes, playback frozen. What
    // is queued plays out at the old speed first, a fraction of a second.
    const std::optional<gint64> ns = dvdQuery(GST_FORMAT_TIME, false);
    if (ns && dvdSeek(dvdSpeed, GST_FORMAT_TIME, *ns, GST_SEEK_FLAG_NONE))
        dvdSpeedToCheck = false;
}

void MediaEngine::dvdSelectAt(const QPointF& framePoint) {
    if (d->dvdRendered())
        gst_navigation_send_mouse_event(GST_NAVIGATION(d->playbin()), "mouse-move", 0,
                                        framePoint.x(), framePoint.y());
}

void MediaEngine::dvdActivateAt(const QPointF& framePoint) {
    if (!d->dvdRendered())
        return;
    auto* navigation = GST_NAVIGATION(d->playbin());
    gst_navigation_send_mouse_event(navigation, "mouse-move", 0, framePoint.x(), framePoint.y());
    gst_navigation_send_mouse_event(navigation, "mouse-button-release", 1, framePoint.x(),
                                    framePoint.y());
}

std::optional<DvdTimecode> MediaEngine::dvdTotalTitleTime() const {
    if (!d->dvdInTitle())
        return std::nullopt;
    const std::optional<gint64> ns = d->dvdQuery(GST_FORMAT_TIME, true);
    return ns ? std::optional(timecodeOf(*ns)) : std::nullopt;
}

std::optional<unsigned> MediaEngine::dvdNumberOfChapters(unsigned title) const {
    if (!d->dvdRendered() || title == 0 || title != d->dvdTitleNow())
        return std::nullopt;
    const std::optional<gint64> count = d->dvdQuery(chapterFormat(), true);
    return count ? std::optional(unsigned(*count)) : std::nullopt;
}

// The navigator's events, twice a second: a title or chapter change, then the
// time while a title plays or waits paused (not while stopped). A handler may
// close the medium; nothing is read after that.
void MediaEngine::Private::pollDvd() {
    if (!dvdRendered())
        return;
    const unsigned title = dvdTitleNow();
    if (title != dvdPlace.title) {
        dvdPlace = {title, 0};
        emit q->dvdTitleChange(title);
        if (!dvdRendered())
            return;
    }
    if (title == 0 || stopped)
        return;
    applyDvdSpeed();
    const auto chapter = unsigned(dvdQuery(chapterFormat(), false).value_or(0));
    if (chapter != 0 && chapter != dvdPlace.chapter) {
        dvdPlace.chapter = chapter;
        emit q->dvdChapterStart(chapter);
        if (!dvdRendered())
            return;
    }
    if (const std::optional<gint64> ns = dvdQuery(GST_FORMAT_TIME, false))
        emit q->dvdCurrentTime(timecodeOf(*ns));
    // The title's streams and angles may change as it plays on.
    readStreams();
}

// After the render every failure is the navigator's: one reading the disc
// means the disc has gone, any other is unexpected.
void MediaEngine::Private::onDvdError(GstMessage* message) {
    GError* raw = nullptr;
    gst_message_parse_error(message, &raw, nullptr);
    const GErrorPtr error(raw);
    const bool readFailed =
        error->domain == GST_RESOURCE_ERROR &&
        (error->code == GST_RESOURCE_ERROR_READ || error->code == GST_RESOURCE_ERROR_OPEN_READ);
    if (readFailed)
        emit q->dvdDiscEjected();
    else
        emit q->dvdErrorUnexpected();
}

// Only the drive played has a disc to lose, or to take in again; a folder or
// an image has none. The monitor's report is handled once it has finished
// reading, as the handler may close the medium and the monitor with it.
void MediaEngine::Private::watchDrive(const QString& drive) {
    discMonitor = std::make_unique<DiscMonitor>(drive);
    QObject::connect(
        discMonitor.get(), &DiscMonitor::changed, q,
        [this](DiscChange change) {
            if (!dvdRendered())
                return;
            if (change == DiscChange::Inserted)
                emit q->dvdDiscInserted();
            else
                emit q->dvdDiscEjected();
        },
        Qt::QueuedConnection);
}

} // namespace namido::media
