#include "media/inspection/BackgroundInspection.h"

#include "media/gst/ThreadPriority.h"
#include "media/inspection/MediaDetector.h"

#include <QCoreApplication>
#include <QThreadPool>

namespace namido::media {

void inspectStreamsInBackground(const QString& path,
                                std::function<void(const QList<MediaTypeRecord>&)> done) {
    // The pool is waited for when the application ends; the answer is
    // delivered through the application object, which outlives every window.
    QThreadPool::globalInstance()->start([path, done = std::move(done)] {
        followMainThreadPriority();
        const QList<MediaTypeRecord> records = streamMediaTypes(path);
        if (QCoreApplication* app = QCoreApplication::instance())
            QMetaObject::invokeMethod(
                app, [records, done] { done(records); }, Qt::QueuedConnection);
    });
}

} // namespace namido::media
