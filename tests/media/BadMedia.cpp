/*
 * Builds damaged media in memory, then writes it to disk. The helpers take their bytes by value
 * and return the changed copy, so each kind of damage starts from the same intact original.
 * DamagedCopies applies them to one file, with one seeded generator shared by the two bit-flipping
 * kinds. WriteBadMedia joins those results to the non-media files, writes them out and returns the
 * paths that the replay test plays.
 */
#include "BadMedia.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QtEndian>

#include <functional>

namespace namido::test {
namespace {

// MP4 boxes carry their size in the 4 bytes before their type, RIFF chunks
// (AVI, WAV) in the 4 bytes after theirs.
constexpr const char* kBoxTypes[] = {"ftyp", "moov", "trak", "mdia", "minf", "stbl",
                                     "stsd", "stsz", "stco", "stts", "mdat", "avcC"};
constexpr const char* kChunkTypes[] = {"RIFF", "LIST", "strh", "strf",
                                       "movi", "idx1", "fmt ", "data"};
// Still positive when read as a signed 32-bit number.
constexpr quint32 kHugeSize = 0x7FFFFFF0;

QByteArray Truncated(QByteArray bytes, qsizetype size) {
    // An array already shorter than size stays whole.
    bytes.truncate(size);
    return bytes;
}

QByteArray BitsFlipped(QByteArray bytes, qsizetype range, int flips, QRandomGenerator& random) {
    // Keeps every index inside the array. With empty input the range is 0 and the loop below never
    // runs.
    range = std::min(range, bytes.size());
    for (int i = 0; i < flips && range > 0; ++i) {
        const auto at = qsizetype(random.bounded(quint32(range)));
        // Flips one bit of the chosen byte. Positions may repeat, so the same bit can be flipped
        // back and fewer than `flips` bits may differ in the end.
        bytes[at] = char(bytes[at] ^ (1 << random.bounded(8)));
    }
    return bytes;
}

QByteArray Zeroed(QByteArray bytes, qsizetype from, qsizetype to) {
    // The end is exclusive: for 9 bytes, DamagedCopies passes 3 and 6, which clears bytes 3, 4 and
    // 5.
    for (qsizetype i = from; i < to && i < bytes.size(); ++i)
        bytes[i] = 0;
    return bytes;
}

// Every size field of the structures named above claims nearly 2 GiB.
QByteArray HugeSizes(QByteArray bytes) {
    for (const char* type : kBoxTypes) {
        // Starts at 4 because the size is written at at - 4, which must not fall before the array.
        for (qsizetype at = bytes.indexOf(type, 4); at >= 0; at = bytes.indexOf(type, at + 4))
            qToBigEndian(kHugeSize, bytes.data() + at - 4);
    }
    for (const char* type : kChunkTypes) {
        // Type and size together need 8 bytes. A hit too near the end stops the search, as later
        // hits would be nearer still.
        for (qsizetype at = bytes.indexOf(type); at >= 0 && at + 8 <= bytes.size();
             at = bytes.indexOf(type, at + 8))
            qToLittleEndian(kHugeSize, bytes.data() + at + 4);
    }
    // Matroska: the EBML header and the segment claim the largest size there is.
    for (const QByteArray& id : {QByteArray("\x1A\x45\xDF\xA3"), QByteArray("\x18\x53\x80\x67")}) {
        const qsizetype at = bytes.indexOf(id);
        // Only the first hit is changed. Eight bytes replace eight, so the file keeps its length.
        if (at >= 0 && at + 12 <= bytes.size())
            bytes.replace(at + 4, 8, QByteArray("\x01\x7F\xFF\xFF\xFF\xFF\xFF\xF0", 8));
    }
    return bytes;
}

// The same bytes under the name of another format.
QString OtherExtension(const QString& extension) {
    return extension == QLatin1String(".mp4") ? QStringLiteral(".avi") : QStringLiteral(".mp4");
}

} // namespace

std::vector<DamagedFile> DamagedCopies(const QString& name, const QByteArray& original,
                                       quint32 seed) {
    QRandomGenerator random(seed);
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    const QString base = name.left(dot);
    // Keeps the dot, which OtherExtension compares against.
    const QString extension = name.mid(dot);
    const qsizetype size = original.size();
    const auto named = [&](const char* kind, QByteArray bytes, const QString& ext = {}) {
        return DamagedFile{base + QLatin1Char('-') + QLatin1String(kind) +
                               (ext.isEmpty() ? extension : ext),
                           std::move(bytes)};
    };
    // Braced initialisers run in order, so flipped-head draws its random numbers before
    // flipped-all. Swapping them changes both files for the same seed.
    return {
        named("head", Truncated(original, 512)),
        named("cut-third", Truncated(original, size / 3)),
        named("cut-two-thirds", Truncated(original, size * 2 / 3)),
        named("flipped-head", BitsFlipped(original, 4096, 64, random)),
        named("flipped-all", BitsFlipped(original, size, 400, random)),
        named("zeroed-middle", Zeroed(original, size / 3, size * 2 / 3)),
        named("huge-sizes", HugeSizes(original)),
        named("renamed", original, OtherExtension(extension)),
    };
}

std::vector<DamagedFile> NonMediaFiles() {
    // The replay test expects at least two failures and counts on the text and the empty file for
    // them.
    return {
        {QStringLiteral("text.mp4"), QByteArray("This is not a video.\n").repeated(200)},
        {QStringLiteral("empty.mkv"), QByteArray()},
        {QStringLiteral("zeros.avi"), QByteArray(64 * 1024, '\0')},
        {QStringLiteral("html.ogg"), QByteArray("<!DOCTYPE html><html><body>404</body></html>")},
    };
}

QStringList BadMediaSources() {
    return {"clip.mp4", "clip.mkv", "clip.avi", "clip.ogg", "clip.mpg", "tone.mp3", "tone.wav"};
}

QStringList WriteBadMedia(const QString& fixtures, const QString& folder) {
    QDir().mkpath(folder);
    std::vector<DamagedFile> files = NonMediaFiles();
    // Advances only for sources that open, so a missing fixture shifts the seeds of those after
    // it.
    quint32 seed = 1;
    for (const QString& source : BadMediaSources()) {
        QFile file(fixtures + QLatin1Char('/') + source);
        // A missing fixture is skipped here, but the replay test notices: 4 + 7 * 8 = 60 files
        // become 52, below the 56 it requires.
        if (!file.open(QIODevice::ReadOnly))
            continue;
        for (DamagedFile& damaged : DamagedCopies(source, file.readAll(), seed++))
            files.push_back(std::move(damaged));
    }
    QStringList paths;
    for (const DamagedFile& damaged : files) {
        const QString path = folder + QLatin1Char('/') + damaged.name;
        QFile out(path);
        // A file that fails to open or reports a short write is left out of the result. The empty
        // file passes, since 0 bytes written equals its size.
        if (out.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
            out.write(damaged.bytes) == damaged.bytes.size())
            paths.append(path);
    }
    return paths;
}

} // namespace namido::test
