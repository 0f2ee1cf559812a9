#pragma once

// What an SSA/ASS event bounded by SsaGlyphBound may hold, checked by the
// fuzz targets that bound events.

#include "FuzzInput.h"

#include "media/subtitles/SsaEventBound.h"
#include "media/subtitles/SsaGlyphBound.h"
#include "media/subtitles/SsaOverrideTags.h"

#include <QByteArrayView>

#include <algorithm>

namespace namido::fuzz {

inline int DeepestAnimation(QByteArrayView tags) {
    int deepest = 0;
    media::forEachSsaTag(tags, [&](const media::SsaTag& tag) {
        if (!tag.animatedTags.isEmpty())
            deepest = std::max(deepest, 1 + DeepestAnimation(tag.animatedTags));
    });
    return deepest;
}

// What the text of a bounded event holds that libass pays for.
inline void RequireWithinTheBound(QByteArrayView text) {
    // Each run of text or drawing may gain a block of bounds, a rewritten
    // tag a few bytes.
    constexpr qsizetype kGrowth = 512 * (media::kMostOverrideBlocks + 2);
    Require(text.size() <= media::kMostEventBytes + kGrowth,
            "a bounded event is no larger than an event may be");
    const qsizetype lastClose = text.lastIndexOf('}');
    Require(text.sliced(lastClose + 1).count('{') <= media::kMostOpenBraces,
            "few braces that nothing closes");
    for (qsizetype open = text.indexOf('{'); open >= 0 && open < lastClose;) {
        const qsizetype close = text.indexOf('}', open);
        Require(DeepestAnimation(text.sliced(open + 1, close - open - 1)) <=
                    media::kDeepestAnimations,
                "animations no deeper than the bound");
        open = text.indexOf('{', close);
    }
}

// The same for an event as the renderer takes it.
inline void RequireWithinTheBound(const media::SsaGlyphBound& bound, const QByteArray& event) {
    const std::optional<QByteArray> bounded = bound.bounded(event);
    if (!bounded)
        return;
    const std::optional<qsizetype> start = bound.textStart(*bounded);
    Require(start.has_value(), "a bounded event keeps its fields");
    RequireWithinTheBound(QByteArrayView(*bounded).sliced(*start));
}

} // namespace namido::fuzz
