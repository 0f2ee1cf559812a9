#pragma once

// Which places of a medium are worth reopening at: not its first half minute
// (starting again costs nothing there) and not its last minute (the credits:
// the medium has as good as ended).

#include <QtGlobal>

namespace namido {

// In 100-ns units, as the engine's positions.
inline constexpr qint64 kResumeNotBefore = 30 * 10'000'000LL;
inline constexpr qint64 kResumeNotInLast = 60 * 10'000'000LL;

// Whether a medium of `length` left at `position` reopens there. A medium of
// unknown length (0 or less) has no last minute to tell: it never does.
bool IsResumePlace(qint64 position, qint64 length);

} // namespace namido
