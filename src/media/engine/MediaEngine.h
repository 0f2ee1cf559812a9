#pragma once

// The media engine: one GStreamer pipeline at a time, driven by the main window
// through the operations below. It knows nothing of the window: it reports
// through Qt signals, always emitted on the UI thread (bus messages are handled
// there; no streaming thread ever touches a QObject of the program).

#include "media/engine/GraphFilters.h"
#include "media/engine/MediaTracks.h"
#include "media/inspection/MediaTypeRecord.h"

#include <QImage>
#include <QObject>
#include <QPointF>
#include <QSize>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <utility>

namespace namido::media {

class VideoWindow;

enum class GraphMode { Normal, Dvd };
enum class GraphState { Uninitialised, Stopped, Paused, Playing };

// A refused render, run, pause or stop. what() is GStreamer's own text followed
// by " ($%X)." with a stable code per kind of failure (see README).
class EngineError : public std::runtime_error {
public:
    EngineError(const QString& text, quint32 code);
    quint32 code() const { return code_; }
    QString message() const { return QString::fromUtf8(what()); }

private:
    quint32 code_;
};

// The descriptive tags of the open medium; a tag the medium does not carry is empty.
struct ContentInfo {
    std::optional<QString> author;
    std::optional<QString> title;
    std::optional<QString> copyright;
    std::optional<QString> description;
};

// A DVD time code: plain counts, not BCD.
struct DvdTimecode {
    quint8 hours = 0;
    quint8 minutes = 0;
    quint8 seconds = 0;
    quint8 frames = 0;
};

// A chapter of a file: where it starts (100-ns units) and its name as the
// file gives it, empty when it gives none.
struct Chapter {
    QString title;
    qint64 start = 0;
    bool operator==(const Chapter&) const = default;
};

// A disc in a drive, known by its volume rather than by the drive: its
// label, size and creation time.
struct DvdDisc {
    QString label;
    qint64 bytes = 0;
    qint64 created = 0; // seconds since 1970
};

// A key on a DVD menu: move to the button in a direction, or activate the
// button highlighted.
enum class DvdMenuCommand { Left, Right, Up, Down, Activate };

// Positions and durations are in 100-ns units, as GStreamer's nanoseconds / 100.
class MediaEngine : public QObject {
    Q_OBJECT
public:
    explicit MediaEngine(QObject* parent = nullptr);
    ~MediaEngine() override;

    // Starts, once per process, loading GStreamer and the plugins every graph
    // uses in a thread of their own, so that the first render finds them
    // ready; the first engine waits for it if it is still running.
    static void warmUp();
    // A file whose extension is one of a subtitle file's (.srt, .ass, .ssa,
    // .vtt, .smi, .sub), in any case.
    static bool isSubtitleFile(const QString& path);

    // Where the pictures go; without a window video goes to a clocked fake sink.
    void setVideoWindow(VideoWindow* window);

    bool isActive() const;
    // Activating creates an empty graph and emits activated(); deactivating
    // releases everything.
    void setActive(bool active);
    GraphMode mode() const;
    void setMode(GraphMode mode); // only while inactive
    // Stops and empties the graph; the engine stays active.
    void clearGraph();

    // Builds the graph for a file and waits until it has prerolled (paused, first
    // frame shown). Repaints go on meanwhile (no user input is taken); a file that
    // cannot preroll within a bounded time fails like any other. Afterwards the
    // stored volume and rate and the colour values are applied to it.
    // Subtitles are shown without being asked for: a subtitle file (the one
    // given, else the one beside the medium, see SubtitleFiles.h) before the
    // file's own subtitle streams, of which the one the container marks as
    // default, else the first. A subtitle file that cannot be read is ignored.
    // A start position above 0 and before the end is where the picture starts:
    // nothing of the preroll at the beginning is shown.
    void renderFile(const QString& path, const QString& subtitleFile = QString(),
                    qint64 startPosition = 0);
    // The subtitle file shown with the rendered file; empty when none.
    QString subtitleFile() const;
    // Shows a subtitle file with the rendered file from now on: the file is
    // rendered again with it and goes on from where it stood, in the state it
    // was in. Does nothing without a rendered file and in DVD mode; a failure
    // throws EngineError as renderFile does.
    void loadSubtitleFile(const QString& path);

    // Starts the preroll of a file while the engine is still inactive (the
    // program's window is being made meanwhile), in a graph with or without
    // the frame grabber. Nothing is reported until the engine is activated
    // and renderFile is asked for the same file (with the same grabber
    // setting): that render then waits for this preroll instead of starting
    // one, and behaves as any render. Any other request discards it.
    void prepareFile(const QString& path, bool withFrameGrabber);

    // DVD mode (set before activating): builds the graph for a DVD volume and
    // waits for its preroll like renderFile. The path is a VIDEO_TS.IFO file,
    // the VIDEO_TS folder, the folder holding it or a disc image; an empty path
    // plays the disc in the default drive (defaultDvdDevice()). Names with
    // blanks, Japanese letters or bytes outside UTF-8 open alike. Any failure
    // (no disc, not a DVD, an unreadable volume) throws EngineError.
    void renderDvd(const QString& path);

    GraphState state() const;
    void run();
    void pause();
    void stop();

    qint64 duration() const; // 0 when not available
    // A rendered medium whose length GStreamer cannot tell (yet): a short
    // MPEG transport stream, an elementary stream until its parser has read
    // enough. Such a medium plays; duration() reads 0 until the length is
    // known, at the latest once it has played to its end.
    bool isDurationUnknown() const;
    qint64 currentPosition() const; // 0 when not available
    qint64 stopPosition() const;    // the duration unless a stop was set
    // Absolute positions; a stop of nullopt keeps the stop position. Failures
    // are ignored. Seeks are accurate to the frame shown afterwards.
    void setPositions(qint64 current, std::optional<qint64> stop);
    // A seek by `delta` from where the picture stands, or from where a seek on
    // its way goes (keys come faster than seeks land), kept within the start
    // and the length; accurate as setPositions. The position sought; nothing
    // without a rendered file (and in DVD mode, where the navigator seeks).
    std::optional<qint64> seekBy(qint64 delta);

    // One frame's duration of the video playing, from its frame rate;
    // nothing without video or without a rate (a still picture).
    std::optional<qint64> frameDuration() const;
    // Steps the picture of a file that is not playing by one frame: forwards
    // to the next one, or backwards to the one before it exactly (the
    // previous frame's own time, decoded from the key frame before it, not
    // the previous key frame), with the sound at the same place. A step asked
    // while another is on its way counts from the frame that one goes to.
    // False, and nothing done, while playing, without video, without a frame
    // rate, in DVD mode, and with no frame in that direction.
    bool stepFrame(bool forwards);
    // A seek or a frame step is on its way: positionSettled is still to come.
    bool isSeeking() const;

    double rate() const; // the last value written
    // The rate the pipeline plays at now (its segment's); 1.0 without a medium.
    double playbackRate() const;
    void setRate(double rate);
    int volume() const; // linear 0..10000, the last value written
    void setVolume(int volume);

    // --- Sync ------------------------------------------------------------------
    // The sound's delay against the picture in milliseconds, later when
    // positive, earlier when negative: applied at once, while playing too,
    // without a seek, and kept for every later medium until changed. Nothing
    // to delay without both sound and picture.
    int audioDelay() const;
    void setAudioDelay(int ms);
    // The subtitles' delay against the picture in milliseconds, later when
    // positive: applied at once (a seek to where the picture stands shows the
    // cue of the new time, paused too) and kept until changed; files only (a
    // DVD's subpictures keep their times).
    int subtitleDelay() const;
    void setSubtitleDelay(int ms);
    // The sound output the audio sink plays to, as the sound server names it
    // (PulseAudio's or PipeWire's sink name) or ALSA's card; empty without
    // one (no sound device, nothing rendered yet).
    QString audioOutputDevice() const;

    // Colour control: brightness 0..10000 (750), contrast 0..20000 (10000),
    // hue -180..180 (0), saturation 0..20000 (10000). A value outside its range
    // is refused (std::out_of_range). Kept while no graph is active, applied
    // while one is.
    int brightness() const;
    int contrast() const;
    int hue() const;
    int saturation() const;
    void setBrightness(int value);
    void setContrast(int value);
    void setHue(int value);
    void setSaturation(int value);
    void restoreColorDefaults();

    // The frame grabber of snap mode. Attached, it sits in the video path and
    // keeps the newest frame at the video's own size. Attaching or detaching
    // rebuilds the (empty) graph, so it is done before a render; it is refused
    // while inactive and in DVD mode, and ends with the graph (deactivation).
    bool isFrameGrabberAttached() const;
    void setFrameGrabberAttached(bool attached);
    // A copy of the frame on screen, at its native size (opaque 32-bit RGB);
    // nullopt without a grabber, before the first frame or without video.
    std::optional<QImage> currentFrame() const;

    // --- The DVD navigator ---------------------------------------------------
    // Reachable while the engine is active in DVD mode with a volume rendered.
    // Every command returns at once; one the navigator cannot take now is
    // ignored. While a still menu shows (title 0) nothing but the menu commands
    // and the pointer reaches it: a seek there would wedge the pipeline.
    bool dvdAvailable() const;
    void dvdShowRootMenu();
    void dvdNextChapter();
    void dvdPreviousChapter();
    void dvdPause();
    // Jumps to a time of the current title and plays on at normal speed.
    // False when no jump was made: another title plays, or the navigator is
    // still between places after a jump and answers as in a menu.
    bool dvdPlayAtTime(unsigned title, const DvdTimecode& time);
    // A speed asked for while the navigator reports no title (a menu, or the
    // moment after a jump or a chapter step) plays once it reports one.
    void dvdPlayForwards(double speed);
    // The pointer over the picture, in pixels of the frame shown (see
    // VideoWindow::framePoint): highlights the menu button under it, or
    // activates it.
    void dvdSelectAt(const QPointF& framePoint);
    void dvdActivateAt(const QPointF& framePoint);
    // The disc played from a drive, read as it was rendered; nothing for a
    // folder or an image (their own files tell them apart) or a disc
    // without an ISO 9660 volume descriptor.
    std::optional<DvdDisc> dvdDisc() const;
    // Of the title playing now; nothing in a menu.
    std::optional<DvdTimecode> dvdTotalTitleTime() const;
    std::optional<unsigned> dvdNumberOfChapters(unsigned title) const;

    // A menu's buttons by keyboard: sent to the navigator while a menu shows
    // (no title plays); false, and nothing sent, otherwise.
    bool dvdMenuCommand(DvdMenuCommand command);

    // --- The streams to choose among ------------------------------------------
    // The audio and subtitle streams of the rendered medium (MediaTracks.h),
    // and which of them play; empty before a render. streamsChanged() tells
    // of every change once the render is done.
    MediaStreams streams() const;
    // Plays another audio stream at once, where the medium stands and in the
    // state it was in. An index out of range is ignored.
    void selectAudioStream(int index);
    // Shows a subtitle entry as the subtitles, or none (-1). A subtitle file
    // the medium does not play yet is loaded as loadSubtitleFile does.
    void selectSubtitleStream(int index);
    // Shows a subtitle entry as a second line at the top of the picture, or
    // none (-1): any text stream, the medium's own or a subtitle file's, at
    // the same time as the first. A stream of pictures is refused.
    void selectSecondSubtitleStream(int index);
    // A DVD title's camera angle, from 1 (MediaStreams::angles).
    void selectDvdAngle(int angle);

    // The elements of the pipeline, recursively, in iteration order; and the
    // same by their factories' long names.
    QList<GraphFilter> filters() const;
    QStringList filterNames() const;
    ContentInfo contentInfo() const;
    // What each stream of a file is (MediaTypeRecord.h), read by an
    // inspection of the file of its own in a worker thread, at the priority
    // the program's main thread has now; `done` gets the records on the UI
    // thread. The subtitle file shown now is one of the streams. The caller
    // drops an answer it no longer wants (a later file, a closed window).
    void inspectStreams(const QString& path,
                        std::function<void(QList<MediaTypeRecord>)> done) const;

    // --- A part played over and over (A-B repeat) ---------------------------
    // Plays the rendered file from `from` to `to` (100-ns units) over and
    // over, at once from `from`. Each turn follows the last without a gap in
    // the picture or the sound: the part is a segment seek, and at its end
    // the next turn is queued behind it without a flush. Seeks within the part
    // (a rate change, the bar) keep it; one outside ends it and emits
    // repeatEnded(). A new render or clearing the graph ends it too, silently.
    // Nothing in DVD mode, nor for a part that is empty or outside the file.
    void setRepeat(qint64 from, qint64 to);
    // Playback goes on past the part's end to the end of the file.
    void clearRepeat();
    std::optional<std::pair<qint64, qint64>> repeat() const;

    // The chapters of the rendered file, by their start, as its table of
    // contents gives them (Matroska's chapters; GStreamer reads no table of
    // MP4 or Ogg files); empty for a file without and in DVD mode, whose
    // chapters are the navigator's. chaptersChanged() tells when they are
    // known, during the render or soon after.
    QList<Chapter> chapters() const;

    // Native size of the video of the open file; empty when there is none (yet).
    QSize videoSize() const;
    // The amplitude the audio path applies now, read from the pipeline (1.0 is
    // full volume, 0.0 silence); 1.0 without a graph.
    double audioAmplitude() const;
    // Frames the video output has shown and dropped as late since the render.
    struct VideoStatistics {
        quint64 rendered = 0;
        quint64 dropped = 0;
    };
    VideoStatistics videoStatistics() const;

    // --- Seek-bar previews -------------------------------------------------
    // Asks for a small picture of the rendered file at `time` (100-ns
    // units): the key frame nearest it, at most 160x120, decoded by a
    // pipeline of its own in a thread of its own below playback's priority,
    // without its sound. previewReady answers the newest request only, on
    // the UI thread: with a null picture in DVD mode, for a file without
    // video, and where there is no picture. Clearing, releasing or replacing
    // the graph lets the preview's pipeline go, within a bounded time.
    void requestPreview(qint64 time);
    // Nothing asked for so far is answered any more (the pointer has left).
    void cancelPreview();

signals:
    void activated();
    void graphComplete(); // every stream has ended
    void graphPaused();   // a pause request has completed
    // The pipeline has settled after a seek or a pause: the position reads
    // where the picture is.
    void positionSettled();
    void videoSizeChanged(int width, int height); // native size of the video
    void playbackError(const QString& message);   // an error after the render (file mode)
    void streamsChanged();                        // streams() has changed
    // The answer to the newest requestPreview: the time asked for and its picture.
    void previewReady(qint64 time, const QImage& picture);
    // The sound server moved the sound to another output (the user chose
    // one, a headset came or went): audioOutputDevice() tells which.
    void audioOutputChanged();
    void chaptersChanged(); // chapters() has changed
    void repeatEnded();     // a seek left the part repeated

    // DVD mode: the title or chapter playing has changed (title 0 is a menu);
    // the time in the title, about twice a second while a title plays (also
    // while paused); the disc left or entered a drive; the navigator failed.
    void dvdTitleChange(unsigned title);
    void dvdChapterStart(unsigned chapter);
    void dvdCurrentTime(const namido::media::DvdTimecode& time);
    void dvdDiscEjected();
    void dvdDiscInserted();
    void dvdErrorUnexpected();

private:
    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace namido::media
