// The cues of any text read as a text subtitle file (SubRip, WebVTT, SAMI,
// MicroDVD and the others), and the bound on a text stream's cues: cues come
// in time order, each with a time the arithmetic carries and markup Pango
// can parse; a bounded cue stays within what one cue may carry.
// Input: UTF-8 text.

#include "FuzzInput.h"

#include "media/subtitles/SubtitleFormats.h"
#include "media/subtitles/SubtitleMarkup.h"
#include "media/subtitles/SubtitleTimes.h"

#include <vector>

using namespace namido;

namespace {

// Markup as Pango's parser takes it: elements closed in order, references
// only of the five XML knows, no character XML cannot hold.
bool isWellFormed(const QByteArray& markup) {
    std::vector<QByteArray> open;
    for (qsizetype i = 0; i < markup.size(); ++i) {
        const char c = markup[i];
        if ((c > 0 && c < 0x20 && c != '\n' && c != '\t') || c == '>')
            return false;
        if (c == '&') {
            const qsizetype end = markup.indexOf(';', i);
            if (end < 0)
                return false;
            const QByteArray name = markup.mid(i + 1, end - i - 1);
            if (name != "amp" && name != "lt" && name != "gt" && name != "quot" && name != "apos")
                return false;
            i = end;
        } else if (c == '<') {
            const qsizetype end = markup.indexOf('>', i);
            if (end < 0)
                return false;
            const QByteArray tag = markup.mid(i + 1, end - i - 1);
            if (tag.startsWith('/')) {
                if (open.empty() || open.back() != tag.mid(1))
                    return false;
                open.pop_back();
            } else {
                const qsizetype blank = tag.indexOf(' ');
                open.push_back(blank < 0 ? tag : tag.left(blank));
            }
            i = end;
        }
    }
    return open.empty();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes = fuzz::Bytes(data, size);
    const std::vector<media::TextCue> cues = media::textSubtitleCues(QString::fromUtf8(bytes));
    constexpr qint64 kLatestNs = media::kLatestSubtitleMs * 1'000'000;
    for (std::size_t i = 0; i < cues.size(); ++i) {
        fuzz::Require(cues[i].startNs >= 0 && cues[i].startNs <= kLatestNs, "a start in range");
        fuzz::Require(cues[i].durationNs > 0 && cues[i].durationNs <= kLatestNs,
                      "a duration in range");
        fuzz::Require(i == 0 || cues[i - 1].startNs <= cues[i].startNs, "cues in time order");
        fuzz::Require(!cues[i].markup.isEmpty() && isWellFormed(cues[i].markup),
                      "a cue's markup is well formed");
    }
    for (const bool markup : {true, false}) {
        const QByteArray bounded = media::rendererTextCue(bytes, markup, "ja");
        fuzz::Require(isWellFormed(bounded), "a bounded cue's markup is well formed");
        fuzz::Require(QString::fromUtf8(bounded).count(QLatin1Char('\n')) < media::kMostCueLines,
                      "a bounded cue has no more lines than a cue may carry");
    }
    return 0;
}
