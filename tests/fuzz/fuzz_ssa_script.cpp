// An SSA/ASS script from any text, cut into its header and events, each
// event then bounded as the relay bounds it: events come in time order with
// times in range, and a bounded event keeps within what an event may carry
// (its size, braces that nothing closes, animations inside one another).
// Input: UTF-8 text.

#include "FuzzInput.h"
#include "SsaBoundChecks.h"

#include "media/subtitles/SsaGlyphBound.h"
#include "media/subtitles/SsaScript.h"
#include "media/subtitles/SubtitleTimes.h"

using namespace namido;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const media::SsaScript script =
        media::parseSsaScript(QString::fromUtf8(fuzz::Bytes(data, size)));
    const media::SsaGlyphBound bound(script.header);
    fuzz::Require(bound.largestEm() > 0, "a bound is set");
    qint64 start = 0;
    for (const media::SsaEvent& event : script.events) {
        fuzz::Require(event.startMs >= start, "events in time order");
        fuzz::Require(event.endMs >= event.startMs && event.endMs <= media::kLatestSubtitleMs,
                      "times in range");
        start = event.startMs;
        fuzz::RequireWithinTheBound(bound, event.chunk);
    }
    return 0;
}
