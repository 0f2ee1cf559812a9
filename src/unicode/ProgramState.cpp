/*
 * Keeps newest-first lists of what was remembered for files, folders and sound devices, and
 * matches remembered streams against those a medium offers. Entries reach lists_ in two ways,
 * Normalized for the lists given to the constructor and PutFirst for a single new entry. Both pass
 * them through the Sanitized overload of their type, so the look-ups check no limits themselves.
 * Look-ups go by the key that KeyOf names, and FindFile also asks for an equal identity.
 * CarryChoice and FindChosenStream touch no state: they take a choice and the streams on offer.
 */
#include "unicode/ProgramState.h"

#include "unicode/NativePaths.h"
#include "unicode/wsFileOp.h"

#include <QLocale>
#include <QSet>

#include <algorithm>
#include <sys/stat.h>

namespace namido {
namespace {

constexpr qint32 kNanosecondsPerSecond = 1'000'000'000;

// The length counts UTF-16 units, not the bytes of the name, and exactly kLongestPath units still
// pass. An empty path fails the first test.
bool IsStorablePath(const QString& path) {
    return path.startsWith(QLatin1Char('/')) && path.size() <= kLongestPath;
}

// The seconds go unchecked, since a file dated before 1970 has a negative count.
bool IsStorableIdentity(const FileIdentity& identity) {
    return identity.isValid() && identity.modifiedNanoseconds >= 0 &&
           identity.modifiedNanoseconds < kNanosecondsPerSecond;
}

// Cut between characters, never inside a surrogate pair.
QString CutText(const QString& text) {
    if (text.size() <= kLongestText)
        return text;
    qsizetype length = kLongestText;
    // Reading text[length] is in range because the text is longer than the limit. When units 1023
    // and 1024 form one pair, 1023 units are kept.
    if (text[length - 1].isHighSurrogate() && text[length].isLowSurrogate())
        --length;
    return text.left(length);
}

int ClampDelay(int delayMs) {
    return std::clamp(delayMs, -kLongestDelayMs, kLongestDelayMs);
}

// "Off" says nothing else, so that two offs are equal however they came.
std::optional<TrackChoice> Sanitized(const TrackChoice& choice) {
    if (choice.off) {
        TrackChoice off;
        // The kind has to survive, as SetChoice and ChoiceOfKind find a choice by it.
        off.kind = choice.kind;
        off.off = true;
        return off;
    }
    // An empty file means a stream of the medium itself and passes. A path that cannot be kept
    // refuses the whole choice, because a shortened one would name another file.
    if (!choice.file.isEmpty() && !IsStorablePath(choice.file))
        return std::nullopt;
    TrackChoice kept = choice;
    kept.language = CutText(choice.language);
    kept.title = CutText(choice.title);
    kept.codec = CutText(choice.codec);
    // The lower bound is -1, not 0, because -1 is the number of a subtitle file.
    kept.streamIndex = std::clamp(choice.streamIndex, -1, kLastStreamIndex);
    return kept;
}

// The choice replaces the one of its kind, or comes last.
void SetChoice(QList<TrackChoice>& choices, const TrackChoice& choice) {
    for (TrackChoice& present : choices) {
        if (present.kind == choice.kind) {
            present = choice;
            return;
        }
    }
    choices.append(choice);
}

// At most one of each kind, the first.
QList<TrackChoice> SanitizedChoices(const QList<TrackChoice>& choices) {
    QList<TrackChoice> kept;
    for (const TrackChoice& choice : choices) {
        const std::optional<TrackChoice> sane = Sanitized(choice);
        // A refused choice does not take its kind: if the first audio choice has a relative file
        // path, a later valid audio choice is still kept.
        const bool kindTaken = std::any_of(
            kept.begin(), kept.end(), [&](const TrackChoice& c) { return c.kind == choice.kind; });
        if (sane && !kindTaken)
            kept.append(*sane);
    }
    return kept;
}

std::optional<TrackChoice> ChoiceOfKind(const QList<TrackChoice>& choices, TrackKind kind) {
    for (const TrackChoice& choice : choices) {
        if (choice.kind == kind)
            return choice;
    }
    return std::nullopt;
}

std::optional<ResumeEntry> Sanitized(ResumeEntry entry) {
    if (!IsStorablePath(entry.path) || !IsStorableIdentity(entry.identity))
        return std::nullopt;
    entry.place.position = std::clamp<qint64>(entry.place.position, 0, kLongestPosition);
    // The title is unsigned, so only the upper bound needs care; 0, for a plain file, stays 0.
    entry.place.dvdTitle = std::min(entry.place.dvdTitle, kLastDvdTitle);
    return entry;
}

std::optional<FileTracksEntry> Sanitized(FileTracksEntry entry) {
    // Cleaned before the test for emptiness, so that an entry whose choices were all refused goes
    // too.
    entry.choices = SanitizedChoices(entry.choices);
    if (!IsStorablePath(entry.path) || !IsStorableIdentity(entry.identity) ||
        entry.choices.isEmpty())
        return std::nullopt;
    return entry;
}

std::optional<FolderTracksEntry> Sanitized(FolderTracksEntry entry) {
    entry.choices = SanitizedChoices(entry.choices);
    if (!IsStorablePath(entry.folder) || entry.choices.isEmpty())
        return std::nullopt;
    return entry;
}

std::optional<SubtitleDelayEntry> Sanitized(SubtitleDelayEntry entry) {
    entry.delayMs = ClampDelay(entry.delayMs);
    if (!IsStorablePath(entry.path) || !IsStorableIdentity(entry.identity) || entry.delayMs == 0)
        return std::nullopt;
    return entry;
}

std::optional<SoundDelayEntry> Sanitized(SoundDelayEntry entry) {
    entry.delayMs = ClampDelay(entry.delayMs);
    // An overlong device name refuses the entry instead of being cut: the name is the key, and a
    // cut one would no longer match the device in soundDelayMs.
    if (entry.device.isEmpty() || entry.device.size() > kLongestText || entry.delayMs == 0)
        return std::nullopt;
    return entry;
}

// The KeyOf and Sanitized overloads must stand above the templates that call them.
// Argument-dependent look-up does not reach into an unnamed namespace, so an overload for a new
// entry type declared further down would not be found.
const QString& KeyOf(const ResumeEntry& entry) {
    return entry.path;
}
const QString& KeyOf(const FileTracksEntry& entry) {
    return entry.path;
}
const QString& KeyOf(const FolderTracksEntry& entry) {
    return entry.folder;
}
const QString& KeyOf(const SubtitleDelayEntry& entry) {
    return entry.path;
}
const QString& KeyOf(const SoundDelayEntry& entry) {
    return entry.device;
}

template <typename Entry> qsizetype IndexOf(const QList<Entry>& list, const QString& key) {
    const auto found = std::find_if(list.begin(), list.end(),
                                    [&](const Entry& entry) { return KeyOf(entry) == key; });
    return found == list.end() ? -1 : found - list.begin();
}

// The pointer leads into the list itself and holds only until the list changes; copy what is
// needed before calling Remove or PutFirst.
template <typename Entry> const Entry* Find(const QList<Entry>& list, const QString& key) {
    const qsizetype index = IndexOf(list, key);
    return index < 0 ? nullptr : &list[index];
}

// The entry of a file, while the file is the one the entry was made for.
template <typename Entry>
const Entry* FindFile(const QList<Entry>& list, const QString& path, const FileIdentity& identity) {
    // An entry whose identity no longer fits is passed over, not removed. It stays until its path
    // is remembered anew, forgotten or pushed out.
    const Entry* entry = Find(list, path);
    return entry && entry->identity == identity ? entry : nullptr;
}

template <typename Entry> void Remove(QList<Entry>& list, const QString& key) {
    const qsizetype index = IndexOf(list, key);
    if (index >= 0)
        list.removeAt(index);
}

// The entry goes first, in place of the one of its key; the oldest beyond
// the bound go.
template <typename Entry> void PutFirst(QList<Entry>& list, const Entry& entry, qsizetype bound) {
    // A refused entry changes nothing: an older one of the same key stays where it is.
    const std::optional<Entry> sane = Sanitized(entry);
    if (!sane)
        return;
    // Removing first keeps keys unique and the count right: with 500 of 500 entries, remembering a
    // present key again drops no other entry.
    Remove(list, KeyOf(*sane));
    list.prepend(*sane);
    if (list.size() > bound)
        list.resize(bound);
}

template <typename Entry> QList<Entry> Normalized(const QList<Entry>& list, qsizetype bound) {
    QList<Entry> kept;
    QSet<QString> keys;
    for (const Entry& entry : list) {
        // The bound counts entries kept, not entries read, so refused ones and duplicates use up
        // no room.
        if (kept.size() >= bound)
            break;
        const std::optional<Entry> sane = Sanitized(entry);
        // Of two entries with one key the first wins, which is the newer in a newest-first list. A
        // refused entry does not claim its key.
        if (sane && !keys.contains(KeyOf(*sane))) {
            keys.insert(KeyOf(*sane));
            kept.append(*sane);
        }
    }
    return kept;
}

// A code as it names a language: the part before a region, and none for
// "undetermined".
QString LanguagePart(const QString& code) {
    QString part = code.section(QLatin1Char('-'), 0, 0).section(QLatin1Char('_'), 0, 0).trimmed();
    if (part.compare(QLatin1String("und"), Qt::CaseInsensitive) == 0)
        return QString();
    return part;
}

// The second subtitle line shows one of the subtitle streams.
TrackKind StreamKind(TrackKind kind) {
    return kind == TrackKind::SecondSubtitle ? TrackKind::Subtitle : kind;
}

// A stream as the choice of `kind`.
TrackChoice AsChoiceOf(TrackKind kind, TrackChoice stream) {
    stream.kind = kind;
    return stream;
}

// Each weight exceeds the sum of those below it (8 against 4 + 2 + 1 = 7), so a lower trait only
// decides between streams equal in the higher ones. A new trait must keep this. Missing titles and
// codecs earn nothing, even when both are missing.
int CarryScore(const TrackChoice& carried, const TrackChoice& stream) {
    int score = 0;
    if (!carried.title.isEmpty() && carried.title == stream.title)
        score += 8;
    // Compares only whether there is a subtitle file, not which one, as another video has its own.
    if (carried.file.isEmpty() == stream.file.isEmpty())
        score += 4;
    if (!carried.codec.isEmpty() && carried.codec == stream.codec)
        score += 2;
    if (carried.streamIndex == stream.streamIndex)
        score += 1;
    return score;
}

} // namespace

FileIdentity IdentityOfFile(const QString& path) {
    struct stat info {};
    // A failed stat and anything but a regular file, such as a folder, give the default identity
    // of size -1, which IsStorableIdentity refuses.
    if (path.isEmpty() || ::stat(NativeFromPath(path).constData(), &info) != 0 ||
        !S_ISREG(info.st_mode))
        return {};
    return {qint64(info.st_size), qint64(info.st_mtim.tv_sec), qint32(info.st_mtim.tv_nsec)};
}

ProgramState::ProgramState(StateLists lists) {
    lists_.resumePlayback = lists.resumePlayback;
    lists_.resume = Normalized(lists.resume, kRememberedFiles);
    lists_.fileTracks = Normalized(lists.fileTracks, kRememberedFiles);
    lists_.folderTracks = Normalized(lists.folderTracks, kRememberedFolders);
    lists_.subtitleDelays = Normalized(lists.subtitleDelays, kRememberedFiles);
    lists_.soundDelays = Normalized(lists.soundDelays, kRememberedDevices);
}

std::optional<ResumePlace> ProgramState::resumePlace(const QString& path,
                                                     const FileIdentity& identity) const {
    if (const ResumeEntry* entry = FindFile(lists_.resume, path, identity))
        return entry->place;
    return std::nullopt;
}

void ProgramState::rememberResumePlace(const QString& path, const FileIdentity& identity,
                                       const ResumePlace& place) {
    PutFirst(lists_.resume, ResumeEntry{path, identity, place}, kRememberedFiles);
}

void ProgramState::forgetResumePlace(const QString& path) {
    Remove(lists_.resume, path);
}

void ProgramState::rememberTrackChoice(const QString& path, const FileIdentity& identity,
                                       const TrackChoice& choice) {
    // Checked before either list is touched, so an unusable choice leaves both the file's and the
    // folder's entry as they were.
    const std::optional<TrackChoice> sane = Sanitized(choice);
    if (!sane)
        return;
    FileTracksEntry file{path, identity, {}};
    // If the file changed, nothing is found and the choices start empty; PutFirst then replaces
    // the outdated entry, as it goes by path alone.
    if (const FileTracksEntry* present = FindFile(lists_.fileTracks, path, identity))
        file.choices = present->choices;
    SetChoice(file.choices, *sane);
    PutFirst(lists_.fileTracks, file, kRememberedFiles);

    // The folder has no identity to compare, so its choices carry on when files in it change. It
    // is also updated when the file's own entry was refused for an invalid identity.
    FolderTracksEntry folder{ExtractFileDirW(path), {}};
    if (const FolderTracksEntry* present = Find(lists_.folderTracks, folder.folder))
        folder.choices = present->choices;
    SetChoice(folder.choices, *sane);
    PutFirst(lists_.folderTracks, folder, kRememberedFolders);
}

std::optional<TrackChoice> ProgramState::fileTrackChoice(const QString& path,
                                                         const FileIdentity& identity,
                                                         TrackKind kind) const {
    if (const FileTracksEntry* entry = FindFile(lists_.fileTracks, path, identity))
        return ChoiceOfKind(entry->choices, kind);
    return std::nullopt;
}

void ProgramState::forgetFileTrackChoices(const QString& path) {
    Remove(lists_.fileTracks, path);
}

std::optional<TrackChoice> ProgramState::folderTrackChoice(const QString& folder,
                                                           TrackKind kind) const {
    if (const FolderTracksEntry* entry = Find(lists_.folderTracks, folder))
        return ChoiceOfKind(entry->choices, kind);
    return std::nullopt;
}

int ProgramState::subtitleDelayMs(const QString& path, const FileIdentity& identity) const {
    const SubtitleDelayEntry* entry = FindFile(lists_.subtitleDelays, path, identity);
    return entry ? entry->delayMs : 0;
}

void ProgramState::rememberSubtitleDelayMs(const QString& path, const FileIdentity& identity,
                                           int delayMs) {
    // Zero must remove the entry here: PutFirst would refuse it and leave the old delay standing.
    // Removal ignores the identity, so it also clears a delay left by an earlier file of that
    // path.
    if (delayMs == 0)
        Remove(lists_.subtitleDelays, path);
    else
        PutFirst(lists_.subtitleDelays, SubtitleDelayEntry{path, identity, delayMs},
                 kRememberedFiles);
}

int ProgramState::soundDelayMs(const QString& device) const {
    const SoundDelayEntry* entry = Find(lists_.soundDelays, device);
    return entry ? entry->delayMs : 0;
}

void ProgramState::rememberSoundDelayMs(const QString& device, int delayMs) {
    if (delayMs == 0)
        Remove(lists_.soundDelays, device);
    else
        PutFirst(lists_.soundDelays, SoundDelayEntry{device, delayMs}, kRememberedDevices);
}

bool SameLanguage(const QString& a, const QString& b) {
    const QString left = LanguagePart(a);
    const QString right = LanguagePart(b);
    const QLocale::Language leftLanguage = QLocale::codeToLanguage(left);
    // Two unknown codes both give AnyLanguage, which must not count as a match; they go on to the
    // text comparison. There "und" and an empty code are equal, both being empty by then.
    if (leftLanguage != QLocale::AnyLanguage && leftLanguage == QLocale::codeToLanguage(right))
        return true;
    return left.compare(right, Qt::CaseInsensitive) == 0;
}

std::optional<TrackChoice> CarryChoice(const TrackChoice& carried,
                                       const QList<TrackChoice>& offered) {
    if (carried.off)
        return Sanitized(carried);
    const TrackChoice* best = nullptr;
    // Below the lowest score, so that a stream matching in kind and language alone, with score 0,
    // can still be picked.
    int bestScore = -1;
    for (const TrackChoice& stream : offered) {
        if (StreamKind(stream.kind) != StreamKind(carried.kind) || stream.off ||
            !SameLanguage(carried.language, stream.language))
            continue;
        const int score = CarryScore(carried, stream);
        // Strictly greater, so the earliest of equal streams stays. With a titled choice from the
        // medium itself, number 2, an untitled stream of another codec at number 2 scores 4 + 1 =
        // 5, and one with the same title at number 0 scores 8 + 4 = 12 and wins.
        if (score > bestScore) {
            best = &stream;
            bestScore = score;
        }
    }
    return best ? std::optional<TrackChoice>(AsChoiceOf(carried.kind, *best)) : std::nullopt;
}

std::optional<TrackChoice> FindChosenStream(const TrackChoice& chosen,
                                            const QList<TrackChoice>& offered) {
    if (chosen.off)
        return Sanitized(chosen);
    for (const TrackChoice& stream : offered) {
        // Unlike CarryChoice, one difference rules a stream out. Only the language is compared
        // loosely, so "ger" still finds "deu".
        if (StreamKind(stream.kind) == StreamKind(chosen.kind) && !stream.off &&
            stream.streamIndex == chosen.streamIndex && stream.file == chosen.file &&
            stream.title == chosen.title && stream.codec == chosen.codec &&
            SameLanguage(stream.language, chosen.language))
            return AsChoiceOf(chosen.kind, stream);
    }
    return std::nullopt;
}

} // namespace namido
