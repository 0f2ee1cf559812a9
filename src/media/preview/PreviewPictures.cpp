#include "media/preview/PreviewPictures.h"

namespace namido::media {

PreviewPictures::PreviewPictures(QObject* parent) : QObject(parent) {}

PreviewPictures::~PreviewPictures() = default;

void PreviewPictures::request(const QByteArray& uri, qint64 time) {
    if (uri != uri_) {
        close();
        uri_ = uri;
    }
    const quint64 serial = ++latest_;
    if (uri_.isEmpty() || noVideo_) {
        answerLater(serial, time, QImage());
        return;
    }
    if (const std::optional<QImage> kept = cache_.find(time)) {
        answerLater(serial, time, *kept);
        return;
    }
    if (!worker_) {
        const quint64 generation = ++generation_;
        // Called in the worker's thread: the answer is queued to this object,
        // and dropped with it should it be gone by then.
        worker_ = std::make_unique<PreviewWorker>(
            uri_, QSize(kBoxWidth, kBoxHeight),
            [this, generation](const PreviewWorker::Answer& answer) {
                QMetaObject::invokeMethod(
                    this, [this, generation, answer] { take(generation, answer); },
                    Qt::QueuedConnection);
            });
    }
    worker_->ask(serial, time);
}

void PreviewPictures::cancel() {
    ++latest_;
    if (worker_)
        worker_->drop();
}

void PreviewPictures::close() {
    ++latest_;
    ++generation_;
    worker_.reset();
    cache_.clear();
    uri_.clear();
    noVideo_ = false;
}

// Always through the event loop, as a decoded answer comes: the caller sees
// no answer inside its own request.
void PreviewPictures::answerLater(quint64 serial, qint64 time, const QImage& picture) {
    QMetaObject::invokeMethod(
        this,
        [this, serial, time, picture] {
            if (serial == latest_)
                emit pictureReady(time, picture);
        },
        Qt::QueuedConnection);
}

void PreviewPictures::take(quint64 generation, const PreviewWorker::Answer& answer) {
    if (generation != generation_)
        return;
    noVideo_ = noVideo_ || answer.noVideo;
    if (!answer.picture.isNull())
        cache_.insert(answer.time, answer.picture);
    if (answer.serial == latest_)
        emit pictureReady(answer.time, answer.picture);
}

} // namespace namido::media
