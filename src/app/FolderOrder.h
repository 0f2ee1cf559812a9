#pragma once

// The next and the previous file of a folder, as the file manager lists them.

#include <QString>
#include <QStringList>

#include <optional>

namespace namido {

// Among `names` (a folder's files) whose extension is one of `extensions`
// (".mkv", in any letter case): the one right after `current` in natural
// order for a step of +1, right before it for -1. `current` need not be
// among them (a file gone from the folder keeps its place by its name).
// Nothing past the last or before the first: the list does not wrap.
std::optional<QString> NeighbourInFolder(const QStringList& names, const QString& current, int step,
                                         const QStringList& extensions);

} // namespace namido
