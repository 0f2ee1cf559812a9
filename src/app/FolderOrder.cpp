#include "app/FolderOrder.h"

#include "unicode/NaturalOrder.h"
#include "unicode/wsFileOp.h"

namespace namido {
namespace {

bool HasExtension(const QString& name, const QStringList& extensions) {
    const QString extension = ExtractFileExtW(name);
    return !extension.isEmpty() && extensions.contains(extension, Qt::CaseInsensitive);
}

} // namespace

std::optional<QString> NeighbourInFolder(const QStringList& names, const QString& current, int step,
                                         const QStringList& extensions) {
    std::optional<QString> nearest;
    for (const QString& name : names) {
        if (!HasExtension(name, extensions))
            continue;
        // Beyond the current name on the side of the step, and nearer than the best so far.
        const bool beyond = NaturalCompare(name, current) * step > 0;
        if (beyond && (!nearest || NaturalCompare(name, *nearest) * step < 0))
            nearest = name;
    }
    return nearest;
}

} // namespace namido
