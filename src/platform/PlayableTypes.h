#pragma once

// What the player offers to open: the file name extensions of the open
// dialog's "playable" filter, and the MIME types the desktop knows them by.
// The desktop entry, the media keys service and the file association all
// name the same types.

#include <QStringList>

namespace namido {

// The extensions with their dot, lower case, in the order the filter lists them.
QStringList PlayableExtensions();

// The MIME types that shared-mime-info's globs give files with these
// extensions, each once, sorted, text types left out. An extension it does
// not know adds nothing.
QStringList MimeTypesForExtensions(const QStringList& extensions);

} // namespace namido
