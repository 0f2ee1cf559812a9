#pragma once

// What the program remembers for itself from one run to the next, apart from
// the settings file: where each file was left (resume places), which audio
// and subtitle streams the user chose for a file and for the files of its
// folder, the subtitle delay of each file and the sound delay of each sound
// output device. The settings file holds what the user set; this holds what
// the program noticed, and losing it costs nothing but convenience.
//
// A ProgramState is a plain value: the rules below (bounds, the oldest
// dropped, a changed file forgotten, choices carried through a folder by
// language) are pure and need no window. ProgramStateFile.h reads and writes
// it. Every list is kept newest first; remembering an entry again moves it to
// the front, and an entry pushed past its list's bound is dropped.
//
// All of it is cheap enough for the UI thread: each list is a few hundred
// entries at most, looked through from the front.
//
// Paths are the program's UTF-16 paths (NativePaths.h): absolute, and kept
// exactly, lone surrogates of names that are not UTF-8 included.

#include <QList>
#include <QString>

#include <cstdint>
#include <optional>

namespace namido {

// How many entries each list keeps at most.
inline constexpr qsizetype kRememberedFiles = 500;
inline constexpr qsizetype kRememberedFolders = 500;
inline constexpr qsizetype kRememberedDevices = 100;

// The limits of what is kept: a number beyond them is brought to them, a text
// cut to them, and an entry whose path is longer (or not absolute) is not kept.
inline constexpr qint64 kLongestPosition = (qint64(1) << 53) - 1; // exact in a JSON number
inline constexpr int kLongestDelayMs = 3'600'000;
inline constexpr unsigned kLastDvdTitle = 99;
inline constexpr int kLastStreamIndex = 65535;
inline constexpr qsizetype kLongestPath = 4096; // PATH_MAX
inline constexpr qsizetype kLongestText = 1024;

// Which file a remembered value belongs to, beyond its path: a file of the
// same path with another size or modification time is another file (a new
// download, a re-encode) and starts with nothing remembered.
struct FileIdentity {
    qint64 size = -1; // -1: no file
    qint64 modifiedSeconds = 0;
    qint32 modifiedNanoseconds = 0; // 0 to 999 999 999
    bool isValid() const { return size >= 0; }
    bool operator==(const FileIdentity&) const = default;
};

// The identity of the file at `path`, links followed; invalid when there is
// no file to read there. A DVD disc's identity is that of its VIDEO_TS.IFO.
FileIdentity IdentityOfFile(const QString& path);

// Where playback of a file was left.
struct ResumePlace {
    // In 100-ns units: from the start of the file, or of the DVD title.
    qint64 position = 0;
    // The DVD title, from 1; 0 for a file.
    unsigned dvdTitle = 0;
    bool operator==(const ResumePlace&) const = default;
};

enum class TrackKind { Audio, Subtitle, SecondSubtitle };

// A stream the user chose, described well enough to find it again in the
// same file, and its like in the next file of the folder (by kind and
// language, not by number). Also the description of a stream a medium offers,
// for the look-ups below.
struct TrackChoice {
    TrackKind kind = TrackKind::Audio;
    // No stream of this kind shown (subtitles turned off); the fields below
    // then say nothing.
    bool off = false;
    // As the container gives it: ISO 639-1 ("ja") or 639-2 ("jpn", "ger",
    // "deu"), with or without a region ("ja-JP"); empty when it gives none.
    QString language;
    QString title; // the stream's own title, if it has one
    QString codec; // as the engine names it ("AAC", "SubRip")
    // A subtitle file's absolute path; empty for a stream of the medium itself.
    QString file;
    // The stream's number among the medium's streams of its kind, from 0;
    // -1 for a subtitle file. Only a fallback: numbers differ between files.
    int streamIndex = -1;
    bool operator==(const TrackChoice&) const = default;
};

struct ResumeEntry {
    QString path;
    FileIdentity identity;
    ResumePlace place;
    bool operator==(const ResumeEntry&) const = default;
};

// At most one choice of each kind.
struct FileTracksEntry {
    QString path;
    FileIdentity identity;
    QList<TrackChoice> choices;
    bool operator==(const FileTracksEntry&) const = default;
};

struct FolderTracksEntry {
    QString folder;
    QList<TrackChoice> choices;
    bool operator==(const FolderTracksEntry&) const = default;
};

struct SubtitleDelayEntry {
    QString path;
    FileIdentity identity;
    int delayMs = 0; // later subtitles when positive
    bool operator==(const SubtitleDelayEntry&) const = default;
};

struct SoundDelayEntry {
    QString device;
    int delayMs = 0; // later sound when positive
    bool operator==(const SoundDelayEntry&) const = default;
};

// The lists as stored, each newest first, and the switches of the features
// that use them.
struct StateLists {
    // Files reopen where they were left (the resume places below are kept
    // only while this is on).
    bool resumePlayback = false;
    QList<ResumeEntry> resume;
    QList<FileTracksEntry> fileTracks;
    QList<FolderTracksEntry> folderTracks;
    QList<SubtitleDelayEntry> subtitleDelays;
    QList<SoundDelayEntry> soundDelays;
    bool operator==(const StateLists&) const = default;
};

class ProgramState {
public:
    ProgramState() = default;
    // The state of lists read from a file: an entry whose key is already
    // there, whose path or identity is not one a file can have, or which comes
    // past its list's bound is left out; a value beyond the limits above is
    // brought to them, a text cut to them.
    explicit ProgramState(StateLists lists);

    // --- Resume places: at most kRememberedFiles -----------------------------
    // Whether the user asked for files to reopen where they were left.
    bool resumePlayback() const { return lists_.resumePlayback; }
    void setResumePlayback(bool on) { lists_.resumePlayback = on; }
    // The place the file was left at, while it is the file it was left in.
    std::optional<ResumePlace> resumePlace(const QString& path, const FileIdentity& identity) const;
    void rememberResumePlace(const QString& path, const FileIdentity& identity,
                             const ResumePlace& place);
    // A file played to its end, or started over, has no place to resume.
    void forgetResumePlace(const QString& path);

    // --- Track choices: files and folders, at most kRememberedFiles and
    // kRememberedFolders -----------------------------------------------------
    // Keeps a choice the user made for the file and for the folder it is in,
    // replacing the earlier choice of the same kind in each.
    void rememberTrackChoice(const QString& path, const FileIdentity& identity,
                             const TrackChoice& choice);
    // The choice of `kind` made for this file, while it is the file it was
    // made for. See FindChosenStream for whether the file still has that stream.
    std::optional<TrackChoice> fileTrackChoice(const QString& path, const FileIdentity& identity,
                                               TrackKind kind) const;
    // The file's streams are not those its choices were made for.
    void forgetFileTrackChoices(const QString& path);
    // The last choice of `kind` made for a file of `folder`, to carry to the
    // next file there with CarryChoice.
    std::optional<TrackChoice> folderTrackChoice(const QString& folder, TrackKind kind) const;

    // --- Delays: subtitles per file (at most kRememberedFiles), sound per
    // output device (at most kRememberedDevices); 0 is not stored -------------
    int subtitleDelayMs(const QString& path, const FileIdentity& identity) const;
    void rememberSubtitleDelayMs(const QString& path, const FileIdentity& identity, int delayMs);
    int soundDelayMs(const QString& device) const;
    void rememberSoundDelayMs(const QString& device, int delayMs);

    const StateLists& lists() const { return lists_; }
    bool isEmpty() const { return lists_ == StateLists(); }
    bool operator==(const ProgramState&) const = default;

private:
    StateLists lists_;
};

// Whether two language codes name the same language: "ja", "jpn" and "ja-JP"
// do, and so do "ger" and "deu". Codes no table knows are compared as text,
// case aside; two empty codes are the same (neither stream said).
bool SameLanguage(const QString& a, const QString& b);

// The stream of `offered` (a medium's streams) that a choice carried from
// another file of the folder picks: of the same kind and language, the one
// that also has the same title, else the same source (a subtitle file, or the
// medium's own stream), else the same codec, else the same number, else the
// first. A subtitle choice of "off" gives "off". Nothing when no stream of
// that kind has that language: the medium's defaults then apply. The second
// subtitle line picks among the subtitle streams; the stream comes back as a
// choice of the carried kind.
std::optional<TrackChoice> CarryChoice(const TrackChoice& carried,
                                       const QList<TrackChoice>& offered);

// The stream of `offered` that a choice made for this very file named: the
// same kind, number, subtitle file, language, title and codec (as a choice of
// its kind, like CarryChoice). Nothing when the file's streams changed since;
// "off" always holds.
std::optional<TrackChoice> FindChosenStream(const TrackChoice& chosen,
                                            const QList<TrackChoice>& offered);

} // namespace namido
