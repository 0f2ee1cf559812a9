#pragma once

#include <QString>

namespace namido {

inline constexpr int kHistorySize = 30;

// The access keys of the history submenu, from the top: 0-9, then A-T.
inline constexpr char16_t HistoryAccelChars[kHistorySize] = {
    u'0', u'1', u'2', u'3', u'4', u'5', u'6', u'7', u'8', u'9', u'A', u'B', u'C', u'D', u'E',
    u'F', u'G', u'H', u'I', u'J', u'K', u'L', u'M', u'N', u'O', u'P', u'Q', u'R', u'S', u'T'};

// The caption of a history entry: the file name with every "&" doubled, so the
// menu shows it instead of taking it as an access key.
QString HistoryCaption(const QString& path);

} // namespace namido
