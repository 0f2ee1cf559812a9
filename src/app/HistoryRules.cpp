/*
 * Makes menu text from a path: a&b.avi becomes a&&b.avi.
 */
#include "app/HistoryRules.h"

#include "unicode/wsFileOp.h"

namespace namido {

QString HistoryCaption(const QString& path) {
    return ExtractFileNameW(path).replace(QLatin1Char('&'), QStringLiteral("&&"));
}

} // namespace namido
