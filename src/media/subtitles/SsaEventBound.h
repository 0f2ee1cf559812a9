#pragma once

// The walk through the text of one SSA/ASS event for the bound that
// SsaGlyphBound.h describes, with the bound's figures.

#include "media/subtitles/SsaGlyphBound.h"

#include <QByteArrayView>

namespace namido::media {

// Sizes in heights of the script (H).
constexpr double kLargestEmInScriptHeights = 2.0;
constexpr double kLongestSideInScriptHeights = 8.0;
constexpr double kLargestBoxInSquaredScriptHeights = 6.25;
constexpr double kEventInkInSquaredScriptHeights = 10.0;
constexpr double kWidestBorderInScriptHeights = 1.0 / 16;
constexpr double kLargestBlurInScriptHeights = 1.0 / 32;
constexpr double kFarthestShadowInScriptHeights = 1.0;
constexpr double kWidestSpacingInScriptHeights = 0.25;
constexpr double kLargestShear = 2.0;
constexpr double kLargestBe = 16;
// Within this many of the script's larger sizes of its frame.
constexpr double kFarthestPositionInScriptSizes = 8.0;
constexpr double kFarthestClipPointInScriptSizes = 2.0;
// What one event may carry.
constexpr qsizetype kMostEventCharacters = 4096;
constexpr int kMostOverrideBlocks = 2048;
constexpr int kMostOpenBraces = 16;
constexpr qsizetype kMostEventBytes = 256 * 1024;
constexpr int kDeepestAnimations = 2;

// The text of an event (what follows the comma before its Text field),
// bounded; nothing when it is within the bound as it is.
std::optional<QByteArray> boundedEventText(const SsaGlyphBound& script,
                                           const SsaGlyphBound::Style& eventStyle,
                                           QByteArrayView text);

} // namespace namido::media
