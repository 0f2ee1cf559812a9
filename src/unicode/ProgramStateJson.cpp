// The state file's text: the JSON document ProgramStateFile.h describes.

#include "unicode/ProgramStateFile.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <array>
#include <cmath>

namespace namido {
namespace {

// Converts a ProgramState to JSON text and back. Reading runs from ParseProgramState through
// ListFrom, which hands each element of a list to that list's own reader (ResumeFrom and its
// siblings); a reader gives nothing when a value it needs is unusable, and only that entry is
// lost. Writing runs from SerializeProgramState through the ToJson overloads, which leave out
// values the readers restore by default. FitProgramState sits on top of the writer and repeats it
// with shorter lists until the text is small enough to be read back. Nothing here touches the disk
// or keeps state between calls.
const QString kFormat = QStringLiteral("namido3-state");
constexpr int kVersion = 1;

// Member names.
const QString kFormatKey = QStringLiteral("format");
// The writing and the reading half share these constants, so a name cannot differ between them.
// Changing the text of one makes files already on disk lose that member, or the whole entry where
// the member is required.
const QString kVersionKey = QStringLiteral("version");
const QString kResumePlaybackKey = QStringLiteral("resumePlayback");
const QString kResumeKey = QStringLiteral("resume");
const QString kFileTracksKey = QStringLiteral("fileTracks");
const QString kFolderTracksKey = QStringLiteral("folderTracks");
const QString kSubtitleDelaysKey = QStringLiteral("subtitleDelays");
const QString kSoundDelaysKey = QStringLiteral("soundDelays");
const QString kPathKey = QStringLiteral("path");
const QString kFolderKey = QStringLiteral("folder");
const QString kDeviceKey = QStringLiteral("device");
const QString kSizeKey = QStringLiteral("size");
const QString kMtimeKey = QStringLiteral("mtime");
const QString kMtimeNsKey = QStringLiteral("mtimeNs");
const QString kPositionKey = QStringLiteral("position");
const QString kDvdTitleKey = QStringLiteral("dvdTitle");
const QString kChoicesKey = QStringLiteral("choices");
const QString kDelayKey = QStringLiteral("delayMs");
const QString kKindKey = QStringLiteral("kind");
const QString kOffKey = QStringLiteral("off");
const QString kLanguageKey = QStringLiteral("language");
const QString kTitleKey = QStringLiteral("title");
const QString kCodecKey = QStringLiteral("codec");
const QString kFileKey = QStringLiteral("file");
const QString kIndexKey = QStringLiteral("index");

// Used in both directions. A TrackKind without a row here would be written with no "kind", and
// ChoiceFrom would then drop the choice at the next start.
constexpr std::array<std::pair<TrackKind, const char*>, 3> kKindNames{{
    {TrackKind::Audio, "audio"},
    {TrackKind::Subtitle, "subtitle"},
    {TrackKind::SecondSubtitle, "secondSubtitle"},
}};
// ---- Writing ------------------------------------------------------------------

void PutText(QJsonObject& object, const QString& key, const QString& text) {
    // Leaving the member out loses nothing: Text() gives an empty string for an optional member
    // that is absent.
    if (!text.isEmpty())
        object.insert(key, text);
}

// Writes all three members even when they are 0, because IdentityFrom refuses an entry that lacks
// one of them.
void PutIdentity(QJsonObject& object, const FileIdentity& identity) {
    object.insert(kSizeKey, identity.size);
    object.insert(kMtimeKey, identity.modifiedSeconds);
    object.insert(kMtimeNsKey, identity.modifiedNanoseconds);
}

QJsonObject ToJson(const TrackChoice& choice) {
    QJsonObject object;
    for (const auto& [kind, name] : kKindNames) {
        if (kind == choice.kind)
            object.insert(kKindKey, QLatin1String(name));
    }
    // An off choice is written as its kind and "off" alone, for example {"kind": "subtitle",
    // "off": true}. Texts and index it may still hold are not saved, and come back as empty
    // strings and -1.
    if (choice.off) {
        object.insert(kOffKey, true);
        return object;
    }
    PutText(object, kLanguageKey, choice.language);
    PutText(object, kTitleKey, choice.title);
    PutText(object, kCodecKey, choice.codec);
    PutText(object, kFileKey, choice.file);
    // Stream 0 is a real index and is written; a negative one means none, and its absence is read
    // back as -1.
    if (choice.streamIndex >= 0)
        object.insert(kIndexKey, choice.streamIndex);
    return object;
}

// FileTracksEntry and FolderTracksEntry below need this plain overload: their ToJson functions
// stand before the list template, which is not yet declared at that point.
QJsonArray ToJson(const QList<TrackChoice>& choices) {
    QJsonArray array;
    for (const TrackChoice& choice : choices)
        array.append(ToJson(choice));
    return array;
}

QJsonObject ToJson(const ResumeEntry& entry) {
    QJsonObject object{{kPathKey, entry.path}, {kPositionKey, entry.place.position}};
    PutIdentity(object, entry.identity);
    // 0 stands for no title and is what ResumeFrom assumes when the member is missing. The cast
    // picks one QJsonValue constructor, since an unsigned value would fit several equally well.
    if (entry.place.dvdTitle != 0)
        object.insert(kDvdTitleKey, qint64(entry.place.dvdTitle));
    return object;
}

QJsonObject ToJson(const FileTracksEntry& entry) {
    QJsonObject object{{kPathKey, entry.path}, {kChoicesKey, ToJson(entry.choices)}};
    PutIdentity(object, entry.identity);
    return object;
}

QJsonObject ToJson(const FolderTracksEntry& entry) {
    return {{kFolderKey, entry.folder}, {kChoicesKey, ToJson(entry.choices)}};
}

QJsonObject ToJson(const SubtitleDelayEntry& entry) {
    QJsonObject object{{kPathKey, entry.path}, {kDelayKey, entry.delayMs}};
    PutIdentity(object, entry.identity);
    return object;
}

QJsonObject ToJson(const SoundDelayEntry& entry) {
    return {{kDeviceKey, entry.device}, {kDelayKey, entry.delayMs}};
}

// Keeps the order of the list, so newest first in memory is newest first in the file. The overload
// for a new entry type must be declared above this template, or the call inside will not find it.
template <typename Entry> QJsonArray ToJson(const QList<Entry>& list) {
    QJsonArray array;
    for (const Entry& entry : list)
        array.append(ToJson(entry));
    return array;
}
// ---- Reading --------------------------------------------------------------------

// An integer member within [lowest, highest]; `absent` where it is left out
// (nothing: it is required). A member of another type, a fraction or a number
// beyond the range is no value.
std::optional<qint64> Integer(const QJsonObject& object, const QString& key, qint64 lowest,
                              qint64 highest, std::optional<qint64> absent = std::nullopt) {
    const auto member = object.constFind(key);
    // `absent` is returned as given, without the range check. ChoiceFrom relies on this: it passes
    // -1 for a missing index although the lowest index allowed in the file is 0.
    if (member == object.constEnd())
        return absent;
    if (!member->isDouble())
        return std::nullopt;
    const double value = member->toDouble();
    // With the range 0 to 999'999'999, for example, 1.5 and 1'000'000'000 both give nothing; they
    // are not rounded or clamped.
    if (!std::isfinite(value) || std::trunc(value) != value || value < double(lowest) ||
        value > double(highest))
        return std::nullopt;
    // Takes the integer itself, not the double, which cannot hold every large 64-bit value. The
    // comparison above was made in doubles, where a large limit may be rounded, so the clamp
    // enforces the exact limits.
    return std::clamp(member->toInteger(), lowest, highest);
}

// A text member; empty where it is left out unless `required`.
std::optional<QString> Text(const QJsonObject& object, const QString& key, bool required) {
    // A member of the wrong type gives nothing even when it is optional, so the entry is dropped
    // and not read as if the text were empty. `required` only asks for presence: "" is accepted.
    const auto member = object.constFind(key);
    if (member == object.constEnd())
        return required ? std::nullopt : std::optional<QString>(QString());
    if (!member->isString())
        return std::nullopt;
    return member->toString();
}

// A delay, brought into the range of the program's delays.
std::optional<int> Delay(const QJsonObject& object) {
    // Accepts a much wider range than the program's delays, so a whole number that is merely too
    // large is pulled to the nearest limit and its entry survives. A missing, fractional or
    // non-numeric delay still loses the entry.
    const std::optional<qint64> delay =
        Integer(object, kDelayKey, -kLongestPosition, kLongestPosition);
    if (!delay)
        return std::nullopt;
    return int(std::clamp<qint64>(*delay, -kLongestDelayMs, kLongestDelayMs));
}

std::optional<FileIdentity> IdentityFrom(const QJsonObject& object) {
    // The seconds may be negative, for a file dated before 1970. The nanoseconds are the part
    // within one second, so they stay below 1'000'000'000 and fit the qint32.
    const auto size = Integer(object, kSizeKey, 0, kLongestPosition);
    const auto seconds = Integer(object, kMtimeKey, -kLongestPosition, kLongestPosition);
    const auto nanoseconds = Integer(object, kMtimeNsKey, 0, 999'999'999);
    if (!size || !seconds || !nanoseconds)
        return std::nullopt;
    return FileIdentity{*size, *seconds, qint32(*nanoseconds)};
}

std::optional<TrackKind> KindFrom(const QJsonObject& object) {
    const QJsonValue name = object.value(kKindKey);
    // The match is exact, including case: "Audio" is not "audio" and gives nothing.
    for (const auto& [kind, text] : kKindNames) {
        if (name.isString() && name.toString() == QLatin1String(text))
            return kind;
    }
    return std::nullopt;
}

std::optional<TrackChoice> ChoiceFrom(const QJsonValue& value) {
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject object = value.toObject();
    const std::optional<TrackKind> kind = KindFrom(object);
    const QJsonValue off = object.value(kOffKey);
    const auto language = Text(object, kLanguageKey, false);
    const auto title = Text(object, kTitleKey, false);
    const auto codec = Text(object, kCodecKey, false);
    const auto file = Text(object, kFileKey, false);
    const auto index = Integer(object, kIndexKey, 0, kLongestPosition, -1);
    // "off" may be missing or a boolean; a number, a string or null rejects the choice. A missing
    // one reads as false through toBool() below.
    if (!kind || !(off.isUndefined() || off.isBool()) || !language || !title || !codec || !file ||
        !index)
        return std::nullopt;
    // An index above kLastStreamIndex is lowered to it before the cast to int; the -1 for no index
    // passes through unchanged.
    return TrackChoice{*kind,
                       off.toBool(),
                       *language,
                       *title,
                       *codec,
                       *file,
                       int(std::min<qint64>(*index, kLastStreamIndex))};
}

// Fails only when "choices" is missing or not an array. Bad elements are skipped one by one: of
// three choices with an unknown kind in the second, two remain and the entry is kept, and it is
// kept even when none remain.
std::optional<QList<TrackChoice>> ChoicesFrom(const QJsonObject& object) {
    const QJsonValue member = object.value(kChoicesKey);
    if (!member.isArray())
        return std::nullopt;
    QList<TrackChoice> choices;
    for (const QJsonValue& value : member.toArray()) {
        if (const std::optional<TrackChoice> choice = ChoiceFrom(value))
            choices.append(*choice);
    }
    return choices;
}

std::optional<ResumeEntry> ResumeFrom(const QJsonObject& object) {
    const auto path = Text(object, kPathKey, true);
    const auto identity = IdentityFrom(object);
    const auto position = Integer(object, kPositionKey, 0, kLongestPosition);
    const auto title = Integer(object, kDvdTitleKey, 0, kLongestPosition, 0);
    if (!path || !identity || !position || !title)
        return std::nullopt;
    // A title number beyond kLastDvdTitle is lowered to it, while a negative or fractional one has
    // already rejected the entry above.
    return ResumeEntry{
        *path, *identity, {*position, unsigned(std::min<qint64>(*title, kLastDvdTitle))}};
}

std::optional<FileTracksEntry> FileTracksFrom(const QJsonObject& object) {
    const auto path = Text(object, kPathKey, true);
    const auto identity = IdentityFrom(object);
    const auto choices = ChoicesFrom(object);
    if (!path || !identity || !choices)
        return std::nullopt;
    return FileTracksEntry{*path, *identity, *choices};
}

// A folder has no size or modification time in the file, so its name and its choices are all that
// is required.
std::optional<FolderTracksEntry> FolderTracksFrom(const QJsonObject& object) {
    const auto folder = Text(object, kFolderKey, true);
    const auto choices = ChoicesFrom(object);
    if (!folder || !choices)
        return std::nullopt;
    return FolderTracksEntry{*folder, *choices};
}

std::optional<SubtitleDelayEntry> SubtitleDelayFrom(const QJsonObject& object) {
    const auto path = Text(object, kPathKey, true);
    const auto identity = IdentityFrom(object);
    const auto delay = Delay(object);
    if (!path || !identity || !delay)
        return std::nullopt;
    return SubtitleDelayEntry{*path, *identity, *delay};
}

std::optional<SoundDelayEntry> SoundDelayFrom(const QJsonObject& object) {
    const auto device = Text(object, kDeviceKey, true);
    const auto delay = Delay(object);
    if (!device || !delay)
        return std::nullopt;
    return SoundDelayEntry{*device, *delay};
}

// The entries of a list member that have the right shape; none when the
// member is missing or no list.
template <typename Entry, typename ReadEntry>
QList<Entry> ListFrom(const QJsonObject& document, const QString& key, ReadEntry readEntry) {
    QList<Entry> list;
    const QJsonValue member = document.value(key);
    // toArray() gives an empty array for a missing member or another type, so the loop then does
    // not run. The order of the file is kept, and the number of entries is not limited here.
    for (const QJsonValue& value : member.toArray()) {
        if (!value.isObject())
            continue;
        if (const std::optional<Entry> entry = readEntry(value.toObject()))
            list.append(*entry);
    }
    return list;
}

bool IsThisFormat(const QJsonObject& document) {
    // A missing or non-string "format" compares unequal. The version range has the same number at
    // both ends, so 1 passes while 2, "1" or no version fails.
    return document.value(kFormatKey) == kFormat &&
           Integer(document, kVersionKey, kVersion, kVersion).has_value();
}
// ---- Fitting --------------------------------------------------------------------

template <typename Entry> qsizetype TextSize(const QList<Entry>& list) {
    // The compact text serves only to compare the lists with each other; the file itself is
    // indented and therefore larger.
    return QJsonDocument(ToJson(list)).toJson(QJsonDocument::Compact).size();
}

// A quarter of the list, at least one entry, from its old end.
template <typename Entry> void DropOldestQuarter(QList<Entry>& list) {
    // A list of 500 loses 125 entries and keeps 375; a list of 3, where the quarter rounds to 0,
    // still loses one. The old end is the back of the list. The list must not be empty, as its new
    // size would be -1.
    list.resize(list.size() - std::max<qsizetype>(1, list.size() / 4));
}

// An empty list measures 2 bytes ("[]"), less than one with entries, so an empty list is chosen
// only if all five are empty. FitProgramState does not call this in that case, since such a state
// is far below the limit.
void DropFromTheLargest(StateLists& lists) {
    const std::array<qsizetype, 5> sizes{
        TextSize(lists.resume), TextSize(lists.fileTracks), TextSize(lists.folderTracks),
        TextSize(lists.subtitleDelays), TextSize(lists.soundDelays)};
    // The case numbers are positions in `sizes` and must follow its order. On a tie the earlier
    // list is shortened.
    switch (std::max_element(sizes.begin(), sizes.end()) - sizes.begin()) {
    case 0:
        return DropOldestQuarter(lists.resume);
    case 1:
        return DropOldestQuarter(lists.fileTracks);
    case 2:
        return DropOldestQuarter(lists.folderTracks);
    case 3:
        return DropOldestQuarter(lists.subtitleDelays);
    default:
        return DropOldestQuarter(lists.soundDelays);
    }
}
} // namespace

std::optional<ProgramState> ParseProgramState(const QByteArray& bytes) {
    // Checked before parsing, so an oversized input costs no parsing work.
    if (bytes.size() > kLargestStateFile)
        return std::nullopt;
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    const QJsonObject root = document.object();
    if (!IsThisFormat(root))
        return std::nullopt;
    StateLists lists;
    // Anything but true leaves the switch as it starts: off.
    lists.resumePlayback = root.value(kResumePlaybackKey).toBool(false);
    lists.resume = ListFrom<ResumeEntry>(root, kResumeKey, ResumeFrom);
    lists.fileTracks = ListFrom<FileTracksEntry>(root, kFileTracksKey, FileTracksFrom);
    lists.folderTracks = ListFrom<FolderTracksEntry>(root, kFolderTracksKey, FolderTracksFrom);
    lists.subtitleDelays =
        ListFrom<SubtitleDelayEntry>(root, kSubtitleDelaysKey, SubtitleDelayFrom);
    lists.soundDelays = ListFrom<SoundDelayEntry>(root, kSoundDelaysKey, SoundDelayFrom);
    return ProgramState(std::move(lists));
}

QByteArray SerializeProgramState(const ProgramState& state) {
    const StateLists& lists = state.lists();
    // QJsonObject keeps its members sorted by name, so the order in the file does not follow the
    // order written here.
    const QJsonObject root{
        {kFormatKey, kFormat},
        {kVersionKey, kVersion},
        {kResumePlaybackKey, lists.resumePlayback},
        {kResumeKey, ToJson(lists.resume)},
        {kFileTracksKey, ToJson(lists.fileTracks)},
        {kFolderTracksKey, ToJson(lists.folderTracks)},
        {kSubtitleDelaysKey, ToJson(lists.subtitleDelays)},
        {kSoundDelaysKey, ToJson(lists.soundDelays)},
    };
    return QJsonDocument(root).toJson(QJsonDocument::Indented);
}

// Ends because each round removes at least one entry. The shortened lists are put back into
// `state`, so the caller's state and the returned text agree.
QByteArray FitProgramState(ProgramState& state) {
    QByteArray text = SerializeProgramState(state);
    // The same limit as in ParseProgramState: a text of exactly kLargestStateFile bytes is kept
    // and can be read again.
    while (text.size() > kLargestStateFile) {
        StateLists lists = state.lists();
        DropFromTheLargest(lists);
        state = ProgramState(std::move(lists));
        text = SerializeProgramState(state);
    }
    return text;
}
} // namespace namido
