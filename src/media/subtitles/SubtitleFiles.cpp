/*
 * Finds the subtitle files that belong to a medium by comparing file names alone; no file's
 * content is opened here. Each folder entry is either rejected or turned into a candidate holding
 * its tag group, extension rank and name, and sorting the candidates gives the best-first list.
 * The functions that return a single file take the head of that list, so both views agree. Nothing
 * is kept between calls.
 */
#include "media/subtitles/SubtitleFiles.h"

#include "unicode/wsFileOp.h"

#include <QFileInfo>

#include <algorithm>
#include <array>
#include <optional>
#include <tuple>
#include <vector>

namespace namido::media {

namespace {

// The position is the rank used for sorting, so reordering this list changes which file is
// preferred.
constexpr std::array<const char*, 6> kExtensions = {"srt", "ass", "ssa", "vtt", "smi", "sub"};

std::optional<int> extensionRank(const QString& suffix) {
    for (std::size_t i = 0; i < kExtensions.size(); ++i) {
        if (suffix.compare(QLatin1String(kExtensions[i]), Qt::CaseInsensitive) == 0)
            return int(i);
    }
    return std::nullopt;
}

// A language tag: one short word of letters, digits, "-" or "_" ("ja",
// "jpn", "pt-BR", "japanese"), or a language's own name ("日本語").
bool isLanguageTag(const QString& tag) {
    // A dot is not accepted either, so for "movie.mkv" the file "movie.part.2.srt" is not taken:
    // its tag would be "part.2".
    constexpr int kLongestTag = 16;
    if (tag.isEmpty() || tag.size() > kLongestTag)
        return false;
    return std::all_of(tag.begin(), tag.end(), [](QChar c) {
        return c.isLetterOrNumber() || c == QLatin1Char('-') || c == QLatin1Char('_');
    });
}

bool isJapaneseTag(const QString& tag) {
    const QString lower = tag.toLower();
    // The separator is part of the prefix, so "ja-JP" counts but a longer word such as "jav" does
    // not.
    return lower == QLatin1String("ja") || lower.startsWith(QLatin1String("ja-")) ||
           lower.startsWith(QLatin1String("ja_")) || lower == QLatin1String("jp") ||
           lower == QLatin1String("jpn") || lower == QLatin1String("japanese") ||
           tag == QStringLiteral("日本語");
}

// Tag groups, best first.
enum class TagKind { Japanese, None, Other };

struct Candidate {
    TagKind kind;
    int extension;
    QString name;
    // The group outweighs the extension: "movie.ja.sub" (Japanese, 5) sorts before "movie.srt"
    // (None, 0). The groups compare in their order of declaration.
    bool operator<(const Candidate& other) const {
        return std::tie(kind, extension, name) < std::tie(other.kind, other.extension, other.name);
    }
};

// For base "movie", the entry "movie.ja.srt" has the stem "movie.ja" and the tag "ja", giving
// Japanese with extension rank 0.
std::optional<Candidate> candidateFor(const QString& base, const QString& entry) {
    const int dot = entry.lastIndexOf(QLatin1Char('.'));
    // Rejects a name without a dot (-1) and one whose only dot leads it (0), which has no stem.
    if (dot <= 0)
        return std::nullopt;
    const std::optional<int> extension = extensionRank(entry.mid(dot + 1));
    if (!extension)
        return std::nullopt;
    const QString stem = entry.left(dot);
    if (stem.compare(base, Qt::CaseInsensitive) == 0)
        return Candidate{TagKind::None, *extension, entry};
    // The length test comes first: it keeps at() within the stem and rejects an empty tag, as in
    // "movie..srt".
    if (stem.size() <= base.size() + 1 || stem.at(base.size()) != QLatin1Char('.') ||
        stem.left(base.size()).compare(base, Qt::CaseInsensitive) != 0)
        return std::nullopt;
    const QString tag = stem.mid(base.size() + 1);
    if (!isLanguageTag(tag))
        return std::nullopt;
    return Candidate{isJapaneseTag(tag) ? TagKind::Japanese : TagKind::Other, *extension, entry};
}

} // namespace

bool isSubtitleFile(const QString& path) {
    return extensionRank(QFileInfo(path).suffix()).has_value();
}

bool isSsaFile(const QString& path) {
    const QString suffix = QFileInfo(path).suffix();
    return suffix.compare(QLatin1String("ass"), Qt::CaseInsensitive) == 0 ||
           suffix.compare(QLatin1String("ssa"), Qt::CaseInsensitive) == 0;
}

QStringList rankSubtitleFiles(const QString& mediaFileName, const QStringList& entries) {
    // Only the last extension is dropped: "movie.part1.mkv" gives "movie.part1".
    const QString base = QFileInfo(mediaFileName).completeBaseName();
    if (base.isEmpty())
        return {};
    std::vector<Candidate> found;
    for (const QString& entry : entries) {
        // A medium such as "movie.sub" would otherwise match its own base name and be listed as
        // its own subtitle.
        if (entry.compare(mediaFileName, Qt::CaseInsensitive) == 0)
            continue; // the medium itself, whatever its extension
        if (std::optional<Candidate> candidate = candidateFor(base, entry))
            found.push_back(std::move(*candidate));
    }
    std::sort(found.begin(), found.end());
    QStringList names;
    for (const Candidate& candidate : found)
        names.append(candidate.name);
    return names;
}

QString pickSubtitleFile(const QString& mediaFileName, const QStringList& entries) {
    const QStringList ranked = rankSubtitleFiles(mediaFileName, entries);
    return ranked.isEmpty() ? QString() : ranked.first();
}

QString subtitleFileLanguage(const QString& mediaFileName, const QString& fileName) {
    const QString base = QFileInfo(mediaFileName).completeBaseName();
    const std::optional<Candidate> candidate = candidateFor(base, fileName);
    if (!candidate || candidate->kind == TagKind::None)
        return {};
    // The candidate has already proved that the dot exists and the base is a prefix, so the cut is
    // in range; the tag keeps its case.
    const QString stem = fileName.left(fileName.lastIndexOf(QLatin1Char('.')));
    return stem.mid(base.size() + 1);
}

// The folder is listed by its bytes: a name that is not UTF-8 must match the
// medium's, and the path made of it must open.
QStringList findSubtitleFiles(const QString& mediaPath) {
    const QString media = ExpandFileNameW(mediaPath);
    QString folder = ExtractFileDirW(media);
    // The slash is added only when missing, since a root folder already ends in one.
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    QStringList paths;
    for (const QString& name :
         rankSubtitleFiles(ExtractFileNameW(media), ReadableFilesInFolderW(ExtractFileDirW(media))))
        paths.append(folder + name);
    return paths;
}

QString findSubtitleFile(const QString& mediaPath) {
    const QStringList paths = findSubtitleFiles(mediaPath);
    return paths.isEmpty() ? QString() : paths.first();
}

} // namespace namido::media
