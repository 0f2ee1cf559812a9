// The seek bar's previews: pictures of the rendered file from the preview
// room's own pipeline, for a file with video only.
#include "media/engine/EnginePrivate.h"

namespace namido::media {

void MediaEngine::requestPreview(qint64 time) {
    const bool pictures = d->rendered && d->mode == GraphMode::Normal && !d->videoSize.isEmpty();
    d->preview.request(pictures ? fileUri(d->renderedPath) : QByteArray(), time);
}

void MediaEngine::cancelPreview() {
    d->preview.cancel();
}

} // namespace namido::media
