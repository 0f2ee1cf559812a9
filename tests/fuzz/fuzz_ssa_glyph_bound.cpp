// The bound on SSA/ASS glyph sizes reads a script's header and its events,
// both from any subtitle file or track: any bytes must be taken, and a bounded
// event keeps within what an event may carry.
// Input: the header, a NUL byte, then the event.

#include "FuzzInput.h"
#include "SsaBoundChecks.h"

#include "media/subtitles/SsaGlyphBound.h"

using namespace namido;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes = fuzz::Bytes(data, size);
    const qsizetype split = bytes.indexOf('\0');
    const QByteArray header = split < 0 ? bytes : bytes.left(split);
    const QByteArray event = split < 0 ? QByteArray() : bytes.mid(split + 1);
    const media::SsaGlyphBound bound(header);
    fuzz::Require(bound.largestEm() > 0, "a bound is set");
    fuzz::RequireWithinTheBound(bound, event);
    return 0;
}
