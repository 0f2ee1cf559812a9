/*
 * Takes paths apart as text, follows symbolic links step by step and queries the file system. The
 * text helpers search for the last separator or dot and need no disk, apart from expanding a
 * relative path, which asks for the current folder. Queries convert the path to its native bytes
 * first and turn a failed system call into a plain result such as false, -1 or an empty list. One
 * link walker serves both the ownership check and link resolution, and the existence check picks a
 * direct or a time-limited probe by the kind of mount.
 */
#include "unicode/wsFileOp.h"

#include "unicode/NativePaths.h"

#include "unicode/Mounts.h"

#include <QDir>
#include <QFile>

#include <climits>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <future>
#include <memory>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace namido {
namespace {

constexpr QChar kSeparator = QLatin1Char('/');
constexpr QChar kDot = QLatin1Char('.');

// The arguments after the program's own token, as the shell split them. Empty
// arguments are left out: they never name a file.
QStringList CommandLineArguments() {
    QFile cmdline(QStringLiteral("/proc/self/cmdline"));
    if (!cmdline.open(QIODevice::ReadOnly))
        return {};
    // Each argument ends with a NUL, so the split leaves an empty last piece: "prog\0a\0" gives
    // "prog", "a" and "". The loop skips the first piece and the emptiness test drops the last.
    QList<QByteArray> raw = cmdline.readAll().split('\0');
    QStringList args;
    for (qsizetype i = 1; i < raw.size(); ++i) {
        if (!raw[i].isEmpty())
            args.append(PathFromNative(raw[i]));
    }
    return args;
}

// Position (from 0) of the last character that is a separator or, when
// `withDot`, a dot; -1 when there is none.
qsizetype LastDelimiter(const QString& path, bool withDot) {
    for (qsizetype i = path.size() - 1; i >= 0; --i) {
        if (path[i] == kSeparator || (withDot && path[i] == kDot))
            return i;
    }
    return -1;
}

bool StatPath(const QString& path, struct stat& info) {
    return !path.isEmpty() && ::stat(NativeFromPath(path).constData(), &info) == 0;
}

} // namespace

QString ParamStrW(int index) {
    // The kernel's link names the running executable itself; the first command-line token may be
    // relative or anything the caller chose.
    if (index == 0)
        return QFile::symLinkTarget(QStringLiteral("/proc/self/exe"));
    const QStringList args = CommandLineArguments();
    return index > 0 && index <= args.size() ? args[index - 1] : QString();
}

int ParamCountW() {
    return int(CommandLineArguments().size());
}

QString ChangeFileExtW(const QString& path, const QString& ext) {
    // Searching for separators too keeps a dot in a folder name from counting as an extension:
    // "/a.b/c" stops at the last slash, so ".txt" is appended to give "/a.b/c.txt".
    const qsizetype i = LastDelimiter(path, true);
    if (i >= 0 && path[i] == kDot)
        return path.left(i) + ext;
    return path + ext;
}

QString ExtractFileExtW(const QString& path) {
    const qsizetype i = LastDelimiter(path, true);
    return i >= 0 && path[i] == kDot ? path.mid(i) : QString();
}

QString ExtractFileDirW(const QString& path) {
    // For "/a/b" the count is 3 and drops to 2, giving "/a"; for "/a" it stays 1, giving "/"; a
    // bare name gives 0 and the empty string.
    qsizetype count = LastDelimiter(path, false) + 1; // characters kept
    // The trailing separator goes, except the root's own and a doubled one.
    if (count > 1 && path[count - 2] != kSeparator)
        --count;
    return path.left(count);
}

QString ExtractFileNameW(const QString& path) {
    return path.mid(LastDelimiter(path, false) + 1);
}

QString ExpandFileNameW(const QString& path) {
    if (path.isEmpty())
        return {};
    const QString absolute =
        path.startsWith(kSeparator) ? path : QDir::currentPath() + kSeparator + path;
    // Works on the text alone: ".." removes the part before it even if that is a link, and does
    // nothing at the root. "/a/./b/../c" becomes "/a/c", and doubled separators vanish with the
    // empty parts.
    QStringList parts;
    for (const QString& part : absolute.split(kSeparator, Qt::SkipEmptyParts)) {
        if (part == QLatin1String(".."))
            parts.isEmpty() ? void() : parts.removeLast();
        else if (part != QLatin1String("."))
            parts.append(part);
    }
    return kSeparator + parts.join(kSeparator);
}

QString ShortPathNameW(const QString& path) {
    return path;
}

namespace {

constexpr int kMaxLinkDepth = 40;

// Walks the chain of links from `path`, calling `visit` with the lstat of each
// step, the last one no link (or missing). False when the chain is too long
// or `visit` refuses a step.
template <typename Visit> bool WalkLinks(const QString& path, QString& end, Visit visit) {
    QString current = ExpandFileNameW(path);
    // Depths 0 to 40 allow a chain of 40 links plus its target; links that form a circle run out
    // of steps and give false.
    for (int depth = 0; depth <= kMaxLinkDepth; ++depth) {
        const QByteArray native = NativeFromPath(current);
        struct stat info {};
        // Must be lstat: stat would jump to the final target and hide the links in between from
        // `visit`.
        const bool present = ::lstat(native.constData(), &info) == 0;
        if (!visit(present ? &info : nullptr))
            return false;
        if (!present || !S_ISLNK(info.st_mode)) {
            end = current;
            return true;
        }
        QByteArray target(PATH_MAX, Qt::Uninitialized);
        const ssize_t length = ::readlink(native.constData(), target.data(), target.size());
        // readlink adds no terminator and cuts a long target silently, so a completely filled
        // buffer is refused as possibly incomplete.
        if (length <= 0 || length >= target.size())
            return false;
        target.truncate(length);
        const QString next = PathFromNative(target);
        // A relative target counts from the folder that holds the link: "/a/b" pointing to "../c"
        // gives "/a/../c", expanded to "/c".
        current = ExpandFileNameW(
            next.startsWith(kSeparator) ? next : ExtractFileDirW(current) + kSeparator + next);
    }
    return false;
}

} // namespace

bool IsForeignLinkW(const QString& path) {
    const uid_t user = ::geteuid();
    bool isLink = false;
    QString end;
    const bool ownChain = WalkLinks(path, end, [&](const struct stat* info) {
        if (!info)
            return true;
        // Recorded before the owner test, so a link refused at the first step still counts as one.
        // A plain file of another user also stops the walk, but isLink stays false and the answer
        // is false.
        isLink = isLink || S_ISLNK(info->st_mode);
        return info->st_uid == user;
    });
    return isLink ? !ownChain : false;
}

QString FollowLinksW(const QString& path) {
    QString end;
    // A dangling chain still succeeds and gives the path of the missing target; only a chain that
    // cannot be followed falls back to the expanded input.
    return WalkLinks(path, end, [](const struct stat*) { return true; }) ? end
                                                                         : ExpandFileNameW(path);
}

bool FileIsReadOnlyW(const QString& path) {
    struct stat info {};
    if (!StatPath(path, info) || IsForeignLinkW(path))
        return true;
    // Checked apart from access, which lets root write even when no write bit is set.
    if ((info.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0)
        return true;
    return ::access(NativeFromPath(path).constData(), W_OK) != 0;
}

int32_t FileAgeW(const QString& path) {
    struct stat info {};
    if (!StatPath(path, info) || S_ISDIR(info.st_mode))
        return -1;
    struct tm local {};
    if (!localtime_r(&info.st_mtime, &local))
        return -1;
    const int year = local.tm_year + 1900;
    // The year has 7 bits counted from 1980, so 2107 is the last that fits.
    if (year < 1980 || year > 2107)
        return -1;
    // For 5 March 2024 this is 44 << 9 | 3 << 5 | 5 = 22629. The time below stores seconds in
    // steps of two, so 31 becomes 15 and the odd second is lost.
    const uint32_t date =
        uint32_t(year - 1980) << 9 | uint32_t(local.tm_mon + 1) << 5 | uint32_t(local.tm_mday);
    const uint32_t time =
        uint32_t(local.tm_hour) << 11 | uint32_t(local.tm_min) << 5 | uint32_t(local.tm_sec / 2);
    // From 2044 on the top bit is set and the result is negative, so failure must be tested as -1,
    // not by sign. No packed date equals -1, since that would need month 15.
    return int32_t(date << 16 | time);
}

// A file's timestamp never decides whether it exists: many files on Linux carry
// times before 1980 (archives, reproducible builds).
bool PlainFileExistsW(const QString& path) {
    struct stat info {};
    return StatPath(path, info) && S_ISREG(info.st_mode);
}

QStringList ReadableFilesInFolderW(const QString& folder) {
    QStringList names;
    DIR* listing = folder.isEmpty() ? nullptr : ::opendir(NativeFromPath(folder).constData());
    if (!listing)
        return names;
    // Names are resolved against the open folder, so the raw entry names need no conversion or
    // joining. The descriptor belongs to `listing` and is closed with it.
    const int fd = ::dirfd(listing);
    while (const dirent* entry = ::readdir(listing)) {
        struct stat info {};
        // Flag 0 follows links, so a link to a regular file passes, while folders, "." and ".." do
        // not.
        if (::fstatat(fd, entry->d_name, &info, 0) == 0 && S_ISREG(info.st_mode) &&
            ::faccessat(fd, entry->d_name, R_OK, 0) == 0)
            names.append(PathFromNative(entry->d_name));
    }
    ::closedir(listing);
    return names;
}

bool ProbeWithTimeLimit(std::function<bool()> probe, std::chrono::milliseconds limit) {
    // Shared ownership keeps the task alive when this function has already returned. A future from
    // a packaged_task does not block in its destructor, unlike one from std::async, so the time
    // limit holds.
    auto task = std::make_shared<std::packaged_task<bool()>>(std::move(probe));
    std::future<bool> answer = task->get_future();
    // A probe stuck in the kernel cannot be cancelled: the worker owns its task
    // and ends whenever the file system answers.
    std::thread([task] { (*task)(); }).detach();
    if (answer.wait_for(limit) != std::future_status::ready)
        return false;
    try {
        // An exception thrown by the probe is rethrown here, in the waiting thread, and counts as
        // false.
        return answer.get();
    } catch (...) {
        return false;
    }
}

bool FileExistsW(const QString& path) {
    if (path.isEmpty())
        return false;
    const std::vector<MountEntry> mounts = CurrentMounts();
    const MountEntry* mount = FindMount(mounts, ExpandFileNameW(path));
    const bool mayHang =
        mount && MountMayHang(ClassifyMount(*mount, [](unsigned major, unsigned minor) {
            return IsRemovableBlockDevice(major, minor);
        }));
    if (!mayHang)
        return PlainFileExistsW(path);
    // The path is captured by value because the worker may still use it after the caller's string
    // is gone.
    return ProbeWithTimeLimit([path] { return PlainFileExistsW(path); }, kSlowProbeLimit);
}

} // namespace namido
