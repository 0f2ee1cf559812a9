#pragma once

// The times written in subtitle files, read with their range checked: a time
// that no medium reaches, or that does not fit the arithmetic of the cues,
// is no time, and its cue is dropped. Pure functions.

#include <QStringView>

#include <optional>

namespace namido::media {

// Later than any medium; its nanoseconds, and the sum of two such times, fit
// a signed 64-bit count.
constexpr qint64 kLatestSubtitleMs = qint64(100'000) * 3600 * 1000;

// A count in decimal digits only (no sign, no blanks); nothing when it is
// empty, holds anything else or is larger than `largest`.
std::optional<qint64> decimalCount(QStringView digits, qint64 largest);

// A clock time "H:MM:SS", "H:MM:SS.fff" (any number of fraction digits, of
// which milliseconds are kept; the separator one of `fractionSeparators`),
// or without its hours ("MM:SS.fff") when `hoursOptional`; blanks around it
// are allowed. Milliseconds, up to kLatestSubtitleMs.
std::optional<qint64> clockTimeMs(QStringView text, QStringView fractionSeparators,
                                  bool hoursOptional = false);

} // namespace namido::media
