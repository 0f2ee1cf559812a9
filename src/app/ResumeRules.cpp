/*
 * Tests a place with strict bounds: 90 seconds or less never passes.
 */
#include "app/ResumeRules.h"

namespace namido {

bool IsResumePlace(qint64 position, qint64 length) {
    return length > 0 && position > kResumeNotBefore && position < length - kResumeNotInLast;
}

} // namespace namido
