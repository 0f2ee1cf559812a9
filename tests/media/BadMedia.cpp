/*
 * Builds damaged media and hostile subtitles in memory and writes them to disk for tests. Each
 * damage helper takes its bytes by value, so one original serves all the copies made from it.
 * Random damage comes from a seeded generator, so the order of its draws decides the result.
 * WriteBadMedia joins the plain non-media files with damaged copies of each readable source, while
 * WriteHostileSubtitle lays out one subtitle case beside a link to its medium.
 */
#include "BadMedia.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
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
// Just below 2^31, so the value stays positive even when a parser reads it as a signed 32-bit
// number.
constexpr quint32 kHugeSize = 0x7FFFFFF0;

// A size beyond the end leaves the bytes as they are.
QByteArray Truncated(QByteArray bytes, qsizetype size) {
    bytes.truncate(size);
    return bytes;
}

// Each flip draws a position, then a bit. Draws may repeat, and hitting the same bit twice
// restores it, so `flips` is an upper limit on the changed bits.
QByteArray BitsFlipped(QByteArray bytes, qsizetype range, int flips, QRandomGenerator& random) {
    // Short files are damaged over their whole length. An empty one gives range 0, and the loop
    // then never indexes it.
    range = std::min(range, bytes.size());
    for (int i = 0; i < flips && range > 0; ++i) {
        const auto at = qsizetype(random.bounded(quint32(range)));
        bytes[at] = char(bytes[at] ^ (1 << random.bounded(8)));
    }
    return bytes;
}

// Clears from `from` up to but not including `to`, stopping at the end of the data. The length is
// kept, so later offsets still point where they did.
QByteArray Zeroed(QByteArray bytes, qsizetype from, qsizetype to) {
    for (qsizetype i = from; i < to && i < bytes.size(); ++i)
        bytes[i] = 0;
    return bytes;
}

// Every size field of the structures named above claims nearly 2 GiB.
QByteArray HugeSizes(QByteArray bytes) {
    for (const char* type : kBoxTypes) {
        // The search starts at 4 because the size lies before the type: a match at 4 writes bytes
        // 0 to 3, while an earlier one would write before the buffer. Names that turn up by chance
        // inside media data are overwritten too.
        for (qsizetype at = bytes.indexOf(type, 4); at >= 0; at = bytes.indexOf(type, at + 4))
            qToBigEndian(kHugeSize, bytes.data() + at - 4);
    }
    for (const char* type : kChunkTypes) {
        // Here the size follows the type, so eight bytes must remain from the match. The next
        // search starts after the size just written.
        for (qsizetype at = bytes.indexOf(type); at >= 0 && at + 8 <= bytes.size();
             at = bytes.indexOf(type, at + 8))
            qToLittleEndian(kHugeSize, bytes.data() + at + 4);
    }
    // Matroska: the EBML header and the segment claim the largest size there is.
    for (const QByteArray& id : {QByteArray("\x1A\x45\xDF\xA3"), QByteArray("\x18\x53\x80\x67")}) {
        const qsizetype at = bytes.indexOf(id);
        // The leading 0x01 marks an eight-byte EBML size. Eight bytes are replaced by eight, so
        // the file keeps its length, but where the real size field was shorter, the start of the
        // element's content is lost as well. Only the first match of each ID is changed.
        if (at >= 0 && at + 12 <= bytes.size())
            bytes.replace(at + 4, 8, QByteArray("\x01\x7F\xFF\xFF\xFF\xFF\xFF\xF0", 8));
    }
    return bytes;
}

// The same bytes under the name of another format.
QString OtherExtension(const QString& extension) {
    // Everything but .mp4 becomes .mp4, so the new extension differs from the old one.
    return extension == QLatin1String(".mp4") ? QStringLiteral(".avi") : QStringLiteral(".mp4");
}

} // namespace

// `name` must contain a dot, since its base and extension are cut there.
std::vector<DamagedFile> DamagedCopies(const QString& name, const QByteArray& original,
                                       quint32 seed) {
    QRandomGenerator random(seed);
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    const QString base = name.left(dot);
    const QString extension = name.mid(dot);
    const qsizetype size = original.size();
    // With clip.mp4, kind "head" gives clip-head.mp4, and "renamed" with its own extension gives
    // clip-renamed.avi.
    const auto named = [&](const char* kind, QByteArray bytes, const QString& ext = {}) {
        return DamagedFile{base + QLatin1Char('-') + QLatin1String(kind) +
                               (ext.isEmpty() ? extension : ext),
                           std::move(bytes)};
    };
    // Braced lists are evaluated from left to right, so flipped-head draws from the generator
    // before flipped-all. Reordering these entries, or adding a random one ahead of them, changes
    // the bytes made from the same seed.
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

// Nothing here is random, so no seed is needed. The cases run from no bytes at all to 64 KiB of
// zeros.
std::vector<DamagedFile> NonMediaFiles() {
    return {
        {QStringLiteral("text.mp4"), QByteArray("This is not a video.\n").repeated(200)},
        {QStringLiteral("empty.mkv"), QByteArray()},
        {QStringLiteral("zeros.avi"), QByteArray(64 * 1024, '\0')},
        {QStringLiteral("html.ogg"), QByteArray("<!DOCTYPE html><html><body>404</body></html>")},
    };
}

namespace {

// A script of one style and the given events (their text only, each from 0
// to 4 s), in libass's default script size.
QByteArray Script(const QList<QByteArray>& texts, const QByteArray& style = "DejaVu Sans,24") {
    // `style` is the rest of the Style line after its name, in the order of the Format line. The
    // default gives only font and size; a case that needs borders or scales passes a longer one.
    QByteArray script = "[Script Info]\nScriptType: v4.00+\n\n[V4+ Styles]\n"
                        "Format: Name, Fontname, Fontsize, PrimaryColour, SecondaryColour, "
                        "OutlineColour, BackColour, Bold, Italic, Underline, StrikeOut, ScaleX, "
                        "ScaleY, Spacing, Angle, BorderStyle, Outline, Shadow, Alignment, "
                        "MarginL, MarginR, MarginV, Encoding\nStyle: Default," +
                        style + "\n\n[Events]\nFormat: Layer, Start, End, Style, Text\n";
    // A text must not hold a line break, as the rest would become a line of its own. With no texts
    // only the header remains, ending in a newline, so a case can append Dialogue lines with times
    // of its own.
    for (const QByteArray& text : texts)
        script += "Dialogue: 0,0:00:00.00,0:00:04.00,Default," + text + '\n';
    return script;
}

QByteArray Event(const QByteArray& text) {
    return Script({text});
}

// The cue number is 1 each time, even when several cues are joined. The blank line at the end
// separates them.
QByteArray SubRipCue(const QByteArray& times, const QByteArray& text) {
    return "1\n" + times + '\n' + text + "\n\n";
}

// Copies the units in the machine's own byte order, so the result is little-endian only on a
// little-endian machine. No byte order mark is added; cases that want one put it in front.
QByteArray Utf16Le(const QString& text) {
    return QByteArray(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
}

// Well-formed cues placed around or after damage, so a case has something readable as well. Kept
// as a QString because the cases need it both as UTF-8 and as UTF-16.
const QString kValidCues = QStringLiteral("1\n00:00:00,500 --> 00:00:01,500\nHello\n\n"
                                          "2\n00:00:02,000 --> 00:00:03,000\nSecond\n\n");

} // namespace

// The base of each name becomes a folder, so it must be unique. A case with neither bytes nor a
// link target has to name a medium whose own track does the harm. Bytes that contain a zero need
// an explicit length, as with the lone surrogate D800, stored as 00 D8. The list holds about 60 MB
// at once, so callers do well to build it once.
std::vector<HostileSubtitle> HostileSubtitles() {
    // 100000 animation tags, each opened inside the one before and none closed, about 300 KB
    // within one override block. A parser that recurses per level goes that deep.
    const QByteArray nestedAnimations = "{" + QByteArray("\\t(").repeated(100000) + "\\fs10}x";
    return {
        // Reading: a file that tells no size, a device, a file over the cap.
        {QStringLiteral("pagemap.srt"), {}, "/proc/self/pagemap"},
        {QStringLiteral("zero.srt"), {}, "/dev/zero"},
        {QStringLiteral("oversized.srt"),
         SubRipCue("00:00:00,500 --> 00:00:01,500", QByteArray(17 * 1024 * 1024, 'x'))},
        // Scans: braces that nothing closes.
        {QStringLiteral("open-braces-1m.ass"), Event(QByteArray(1024 * 1024, '{'))},
        {QStringLiteral("open-braces-4m.ass"), Event(QByteArray(4 * 1024 * 1024, '{'))},
        {QStringLiteral("open-braces-text.ass"),
         Event("{\\b1}A" + QByteArray("{B").repeated(200000))},
        // Overrides that multiply the renderer's work.
        // Each size takes libass to its worst at some size of the picture.
        {QStringLiteral("font-size.ass"),
         Script({"{\\fs99999999999}C", "{\\fs40000000000}C", "{\\fs30000000000}C"})},
        {QStringLiteral("font-size-grown.ass"),
         Event("{" + QByteArray("\\fs+9999").repeated(50) + "}C")},
        {QStringLiteral("shear.ass"),
         Script({"{\\fax1000\\fay1000}E", "{\\fax1000\\fay1000\\t(\\frz360)}E"})},
        {QStringLiteral("border.ass"),
         Script({"{\\bord99999999\\xbord99999999}B", "{\\fs300\\bord1000\\t(\\frz360)}BBB"})},
        {QStringLiteral("shadow.ass"), Event("{\\shad99999999\\xshad-99999999\\yshad1e300}S")},
        {QStringLiteral("blur.ass"), Event("{\\fs200\\blur99999\\be99999\\t(\\frz360)}BBBB")},
        {QStringLiteral("spacing.ass"), Event("{\\q2\\fsp99999999}spaced far apart")},
        {QStringLiteral("perspective.ass"),
         Script({"{\\fs500\\frx89.9\\fry89.9\\org(0,99999)}P",
                 "{\\fs200\\frx60\\fry30\\t(\\frz360)}WW",
                 "{\\p1\\frx60\\fry30\\t(\\frz360)}m 0 0 l 500 0 500 500 0 500"})},
        {QStringLiteral("drawing.ass"),
         Script({"{\\p1}m 0 0 l 99999 0 99999 99999 0 99999{\\p0}",
                 "{\\p1\\t(\\frz360)}m 0 0 l 10000 0 10000 10000 0 10000"})},
        {QStringLiteral("drawing-scaled.ass"),
         Event("{\\p1\\fscx99999\\fscy99999}m 0 0 l 100 0 100 100 0 100{\\p0}")},
        {QStringLiteral("clip.ass"),
         Event("{\\clip(m 0 0 l 999999 0 999999 999999 0 999999)}C{\\iclip(1,m 0 0 l 99999 "
               "0 99999 99999)}D")},
        {QStringLiteral("far.ass"),
         Script({"{\\pos(99999999999,99999999999)}F", "{\\move(-1e12,-1e12,1e12,1e12)}M",
                 "{\\org(1e12,1e12)\\frz45}O"})},
        {QStringLiteral("animated.ass"),
         Event("{\\t(\\fs99999999999\\fax1000\\bord99999999\\fscx99999)}T")},
        {QStringLiteral("style.ass"),
         Script({"S"}, "DejaVu Sans,99999999999,&H00FFFFFF,&H000000FF,&H00000000,&H00000000,0,0,"
                       "0,0,9999999,9999999,9999999,0,1,9999999,9999999,2,10,10,10,1")},
        {QStringLiteral("style-border.ass"),
         Script({"{\\t(\\frz360)}SSS"}, "DejaVu Sans,300,&H00FFFFFF,&H000000FF,&H00000000,"
                                        "&H00000000,0,0,0,0,100,100,0,0,1,1000,0,2,10,10,10,1")},
        // What one cue carries.
        {QStringLiteral("nested-animations.ass"), Event(nestedAnimations)},
        {QStringLiteral("many-blocks.ass"), Event(QByteArray("{\\b1}x{\\b0}").repeated(300000))},
        {QStringLiteral("long-event.ass"), Event(QByteArray("W").repeated(10 * 1024 * 1024))},
        {QStringLiteral("long-cue.srt"),
         SubRipCue("00:00:00,500 --> 00:00:03,500", QByteArray("Long ").repeated(2 * 1024 * 1024))},
        {QStringLiteral("many-lines.srt"),
         SubRipCue("00:00:00,500 --> 00:00:03,500",
                   QByteArray("line\n").repeated(1000000).chopped(1))},
        {QStringLiteral("nested-markup.srt"),
         SubRipCue("00:00:00,500 --> 00:00:03,500",
                   QByteArray("<i><b><u>").repeated(100000) + "deep")},
        {QStringLiteral("long-cue.sub"), "{1}{90}" + QByteArray("{s:99999}Long|").repeated(500000)},
        // Times out of range.
        {QStringLiteral("times.ass"),
         Script({}) + "Dialogue: 0,9999999999999999:00:00.00,0:00:04.00,Default,A\n"
                      "Dialogue: 0,0:00:1e20,0:00:04.00,Default,B\n"
                      "Dialogue: 0,0:99999999999999999999:00.00,0:00:04.00,Default,C\n"},
        {QStringLiteral("times.srt"),
         SubRipCue("99999999999:00:00,000 --> 99999999999:00:01,000", "overflow") +
             SubRipCue("-00:00:01,000 --> 00:00:01,000", "negative") + kValidCues.toUtf8()},
        {QStringLiteral("frames.sub"),
         QByteArray("{99999999999999999999}{99999999999999999999}far\n{12}{36}MicroDVD\n")},
        // Damaged text.
        {QStringLiteral("utf8-bad-byte.srt"), "\xEF\xBB\xBF" + kValidCues.toUtf8() + "\xFF"},
        {QStringLiteral("utf16-lone-surrogate.srt"),
         "\xFF\xFE" + Utf16Le(kValidCues) + QByteArray("\x00\xD8", 2)},
        {QStringLiteral("utf16-odd-length.srt"), "\xFF\xFE" + Utf16Le(kValidCues) + 'x'},
        {QStringLiteral("utf16-no-mark.srt"), Utf16Le(kValidCues)},
        // The same harm from a medium's own tracks.
        {QStringLiteral("ass-track.mkv"), {}, {}, QStringLiteral("hostile-ass.mkv")},
        {QStringLiteral("long-cue-track.mkv"), {}, {}, QStringLiteral("long-cue.mkv")},
    };
}

// The case font-size.ass becomes font-size/m.ass beside font-size/m.mkv; the shared base name is
// what ties the subtitle to the medium.
QString WriteHostileSubtitle(const HostileSubtitle& hostile, const QString& subtitleFixtures,
                             const QString& folder) {
    const QString kind = QFileInfo(hostile.name).completeBaseName();
    const QString place = folder + QLatin1Char('/') + kind;
    const QString subtitle = place + QLatin1String("/m.") + QFileInfo(hostile.name).suffix();
    const QString medium = place + QLatin1String("/m.mkv");
    // An existing folder is accepted but an existing link is not, so writing a case twice into the
    // same place returns an empty path. The link stores its target as given, so `subtitleFixtures`
    // should be absolute: a relative path would be resolved from the case's folder. A missing
    // target does not make linking fail.
    if (!QDir().mkpath(place) ||
        !QFile::link(subtitleFixtures + QLatin1Char('/') + hostile.medium, medium))
        return {};
    // Checked before the bytes, because link cases have empty bytes too and would otherwise be
    // taken for cases without a subtitle file.
    if (!hostile.linkTarget.isEmpty())
        return QFile::link(QFile::decodeName(hostile.linkTarget), subtitle) ? medium : QString();
    // The harm is in the medium's own track, so the link alone is the whole case.
    if (hostile.bytes.isEmpty())
        return medium;
    QFile out(subtitle);
    // A short write, as on a full disk, counts as failure, so a partial subtitle is not passed off
    // as the case.
    const bool written = out.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
                         out.write(hostile.bytes) == hostile.bytes.size();
    return written ? medium : QString();
}

// The order matters: it decides which seed each source gets.
QStringList BadMediaSources() {
    return {"clip.mp4", "clip.mkv", "clip.avi", "clip.ogg", "clip.mpg", "tone.mp3", "tone.wav"};
}

QStringList WriteBadMedia(const QString& fixtures, const QString& folder) {
    QDir().mkpath(folder);
    std::vector<DamagedFile> files = NonMediaFiles();
    quint32 seed = 1;
    for (const QString& source : BadMediaSources()) {
        QFile file(fixtures + QLatin1Char('/') + source);
        // A source that cannot be opened is skipped without an error and uses up no seed, so the
        // ones after it get different random damage. With every source present, clip.mp4 has seed
        // 1 and tone.wav seed 7.
        if (!file.open(QIODevice::ReadOnly))
            continue;
        // The copies belong to the returned vector, which lives as long as the loop, so their
        // bytes can be moved out instead of copied.
        for (DamagedFile& damaged : DamagedCopies(source, file.readAll(), seed++))
            files.push_back(std::move(damaged));
    }
    QStringList paths;
    for (const DamagedFile& damaged : files) {
        const QString path = folder + QLatin1Char('/') + damaged.name;
        QFile out(path);
        // Files left by an earlier run are overwritten. Only those written in full are listed; the
        // empty one counts, since writing 0 bytes returns 0.
        if (out.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
            out.write(damaged.bytes) == damaged.bytes.size())
            paths.append(path);
    }
    return paths;
}

} // namespace namido::test
