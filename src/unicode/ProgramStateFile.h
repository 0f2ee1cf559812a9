#pragma once

// The program's state file: a ProgramState (ProgramState.h) on disk, beside
// the settings file and apart from it ("namido3.ini" has "namido3-state.json"
// beside it). The settings file is never read or written here.
//
// The format: one JSON document in UTF-8, an object with
//
//   "format": "namido3-state", "version": 1      (both required)
//   "resumePlayback": true | false                (false when left out)
//   "resume":         [{"path", "size", "mtime", "mtimeNs", "position", "dvdTitle"?}]
//   "fileTracks":     [{"path", "size", "mtime", "mtimeNs", "choices": [CHOICE]}]
//   "folderTracks":   [{"folder", "choices": [CHOICE]}]
//   "subtitleDelays": [{"path", "size", "mtime", "mtimeNs", "delayMs"}]
//   "soundDelays":    [{"device", "delayMs"}]
//   CHOICE:           {"kind": "audio" | "subtitle" | "secondSubtitle", "off"?: true,
//                      "language"?, "title"?, "codec"?, "file"?, "index"?}
//
// Each list is newest first. Paths are JSON strings of the program's paths: a
// byte of a file name that is not UTF-8 is the lone surrogate \udc80..\udcff
// that NativePaths.h gives it, so every name comes back exactly. Numbers are
// integers: "size" in bytes, "mtime" in seconds since 1970 and "mtimeNs" the
// nanoseconds of the modification time (apart, since nanoseconds since 1970
// do not fit a JSON number exactly), "position" in 100-ns units, delays in
// milliseconds, "index" from 0. A member left out takes its default (no
// DVD title, not off, no text, no index).
//
// Reading is forgiving but bounded. A file that is not such a document
// (damaged, truncated, another program's, another version) or is larger than
// kLargestStateFile counts as empty and is written whole at the next save;
// at most kLargestStateFile bytes are ever read, and a path that leads to
// something other than a plain file (a device, a pipe) is not read at all.
// Within a good document, an entry of the wrong shape is left out, members
// this version does not know are ignored (and not written back), and each
// list keeps its bound (ProgramState.h). Nothing here reports an error: the
// state only ever costs convenience.
//
// Writing follows the settings file's rules: only while the program runs from
// a fixed local disk (the caller says so), the whole file replaced in one
// step (ReplaceFile.h) so that a failure leaves the old file whole, never
// through a symbolic link of another user nor into a file that belongs to
// another user (also for root: a user's state is theirs), never into a file
// without write permission. A file that is there but cannot be opened for
// reading is left as it is for the whole run rather than replaced unread.
//
// A full state (500 entries in each list) reads and writes in a few
// milliseconds (bench/StateFileBench.cpp): it is done on the UI thread, and a
// save that changes nothing writes nothing.

#include "unicode/ProgramState.h"

#include <QByteArray>
#include <QString>

#include <optional>
#include <utility>

namespace namido {

inline constexpr qsizetype kLargestStateFile = 4 * 1024 * 1024;

// The state file of a settings file: its name with "-state.json" for ".ini".
QString StateFileBeside(const QString& settingsPath);

// The state a file's bytes hold; nothing when they are not a state file of
// this format and version, or exceed kLargestStateFile.
std::optional<ProgramState> ParseProgramState(const QByteArray& bytes);
// The file's text of `state`, whatever its size.
QByteArray SerializeProgramState(const ProgramState& state);
// The text of `state` for the file, at most kLargestStateFile bytes: where it
// would be larger, the oldest entries of the largest lists are dropped from
// `state` until it fits.
QByteArray FitProgramState(ProgramState& state);

// The state of one run: read once, changed through state(), saved when it
// has changed.
class ProgramStateFile {
public:
    ProgramStateFile() = default;
    explicit ProgramStateFile(QString path) : path_(std::move(path)) {}

    const QString& path() const { return path_; }
    ProgramState& state() { return state_; }
    const ProgramState& state() const { return state_; }

    // Reads the file into state(); see above for what counts as empty.
    void load();
    // Writes state() when it differs from what the file holds, or when the file
    // read was not a state file. `runsFromFixedDisk`: the program's own folder
    // is on a fixed local disk. True when the file holds the state afterwards.
    bool save(bool runsFromFixedDisk);

private:
    QString path_;
    ProgramState state_;
    // What the file holds as far as this run knows: read or last written.
    ProgramState stored_;
    // The file holds something else than a state and is written whole.
    bool rewrite_ = false;
    // The file was there but could not be read: this run leaves it alone.
    bool unread_ = false;
};

} // namespace namido
