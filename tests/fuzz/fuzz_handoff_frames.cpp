// The running copy's reader of hand-off frames on any byte stream, cut into
// pieces as a socket may deliver it. Every path it accepts encodes to a frame
// that reads back as the same path.

#include "FuzzInput.h"

#include "platform/HandOffProtocol.h"

using namespace namido;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0)
        return 0;
    // The first byte sets the size of the pieces.
    const size_t piece = size_t(data[0]) + 1;
    const QByteArray stream = fuzz::Bytes(data + 1, size - 1);

    handoff::FrameReader reader;
    for (qsizetype at = 0; at < stream.size(); at += qsizetype(piece)) {
        reader.append(stream.mid(at, qsizetype(piece)));
        while (const auto frame = reader.next()) {
            if (frame->kind != handoff::FrameKind::Path)
                continue;
            handoff::FrameReader again;
            again.append(handoff::EncodePath(frame->path));
            const auto copy = again.next();
            fuzz::Require(copy && copy->path == frame->path, "an accepted path reads back");
        }
    }
    fuzz::Require(!reader.broken() || !reader.next(), "a broken stream gives no more frames");
    return 0;
}
