#pragma once

// The stream inspection (MediaDetector.h) away from the UI thread: it reads
// the file anew and may take seconds on a slow or sleeping disk, which the
// window must not wait for.

#include "media/inspection/MediaTypeRecord.h"

#include <QList>
#include <QString>

#include <functional>

namespace namido::media {

// Inspects the file in a worker thread, at the priority the program's main
// thread has now, and calls done with the records on the UI thread. The
// caller drops an answer it no longer wants (a later file, a closed window).
void inspectStreamsInBackground(const QString& path,
                                std::function<void(const QList<MediaTypeRecord>&)> done);

} // namespace namido::media
