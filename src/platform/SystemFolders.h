#pragma once

// Folders that belong to the system rather than to a user. A program found
// in one was installed there and keeps no files of its own beside itself,
// even when the user running it (root) could write the folder.

#include <QString>

namespace namido {

// Where dpkg keeps the list of files and folders each installed package ships
// (one PACKAGE.list per package, one absolute path a line).
inline constexpr char kPackageLists[] = "/var/lib/dpkg/info";

// The root folder, a folder under /usr or /opt, or one that an installed
// package ships (named in one of the lists in `packageLists`).
bool IsSystemFolder(const QString& folder, const QString& packageLists = kPackageLists);

// Whether one of the package lists in `packageLists` names `folder` exactly.
// Only a folder owned by root is looked up: dpkg unpacks folders as root's,
// so any other owner made the folder by hand and the lists need not be read.
bool IsPackageFolder(const QString& folder, const QString& packageLists);

} // namespace namido
