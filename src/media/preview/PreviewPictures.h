#pragma once

// Small pictures of a video file at the times the seek bar's pointer rests
// on, decoded by a pipeline of their own in a thread of their own
// (PreviewWorker, PreviewPipeline), never in the way of playback. Only the
// newest request is answered; a picture decoded for an older one is kept in
// the cache for when the pointer comes back. Lives on the UI thread and
// answers there.

#include "media/preview/PreviewCache.h"
#include "media/preview/PreviewWorker.h"

#include <QByteArray>
#include <QImage>
#include <QObject>

#include <memory>

namespace namido::media {

class PreviewPictures : public QObject {
    Q_OBJECT
public:
    // The box a picture fits in: it keeps the video's shape and is never enlarged.
    static constexpr int kBoxWidth = 160;
    static constexpr int kBoxHeight = 120;

    explicit PreviewPictures(QObject* parent = nullptr);
    ~PreviewPictures() override;

    // Asks for the picture of the file at `uri` at `time` (100-ns units). An
    // empty URI (no file with video) is answered with a null picture. A
    // request for another file first lets the last file's pipeline go.
    void request(const QByteArray& uri, qint64 time);
    // Nothing asked for so far is answered any more.
    void cancel();
    // Lets the file's pipeline go, within a bounded time, and forgets its pictures.
    void close();

signals:
    // The answer to the newest request; a null picture when there is none.
    void pictureReady(qint64 time, const QImage& picture);

private:
    void answerLater(quint64 serial, qint64 time, const QImage& picture);
    void take(quint64 generation, const PreviewWorker::Answer& answer);

    QByteArray uri_;
    std::unique_ptr<PreviewWorker> worker_;
    quint64 generation_ = 0; // of worker_: answers of an earlier one are dropped
    quint64 latest_ = 0;     // the serial of the newest request
    bool noVideo_ = false;
    PreviewCache cache_;
};

} // namespace namido::media
