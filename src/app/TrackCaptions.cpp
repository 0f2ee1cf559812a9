/*
 * Turns the engine's stream data into the words shown in menus and on the picture, and into
 * choices that can be stored and found again. StreamCaption is the common base: the menu text and
 * the chosen texts for audio and subtitles wrap it, and it takes its language part from
 * LanguageName. Indexes count from 0 and -1 stands for nothing chosen; only the printed number
 * starts at 1. ChoiceOf and EntryOfChoice are opposite directions of one mapping, so a change to
 * how one identifies a stream must be made in the other. No state is kept between calls.
 */
#include "app/TrackCaptions.h"

#include <QFileInfo>
#include <QLocale>

#include <array>
#include <utility>

namespace namido {
namespace {

struct LanguageNaming {
    QLocale::Language language;
    const char* name;
};

// The languages a film's streams come in most: the names a Japanese reader
// knows them by.
constexpr std::array kLanguageNames = {
    LanguageNaming{QLocale::Japanese, "日本語"},
    LanguageNaming{QLocale::English, "英語"},
    LanguageNaming{QLocale::Chinese, "中国語"},
    LanguageNaming{QLocale::Cantonese, "広東語"},
    LanguageNaming{QLocale::Korean, "韓国語"},
    LanguageNaming{QLocale::French, "フランス語"},
    LanguageNaming{QLocale::German, "ドイツ語"},
    LanguageNaming{QLocale::Spanish, "スペイン語"},
    LanguageNaming{QLocale::Italian, "イタリア語"},
    LanguageNaming{QLocale::Portuguese, "ポルトガル語"},
    LanguageNaming{QLocale::Russian, "ロシア語"},
    LanguageNaming{QLocale::Ukrainian, "ウクライナ語"},
    LanguageNaming{QLocale::Polish, "ポーランド語"},
    LanguageNaming{QLocale::Czech, "チェコ語"},
    LanguageNaming{QLocale::Slovak, "スロバキア語"},
    LanguageNaming{QLocale::Hungarian, "ハンガリー語"},
    LanguageNaming{QLocale::Romanian, "ルーマニア語"},
    LanguageNaming{QLocale::Bulgarian, "ブルガリア語"},
    LanguageNaming{QLocale::Croatian, "クロアチア語"},
    LanguageNaming{QLocale::Serbian, "セルビア語"},
    LanguageNaming{QLocale::Greek, "ギリシャ語"},
    LanguageNaming{QLocale::Turkish, "トルコ語"},
    LanguageNaming{QLocale::Dutch, "オランダ語"},
    LanguageNaming{QLocale::Swedish, "スウェーデン語"},
    LanguageNaming{QLocale::NorwegianBokmal, "ノルウェー語"},
    LanguageNaming{QLocale::NorwegianNynorsk, "ノルウェー語"},
    LanguageNaming{QLocale::Danish, "デンマーク語"},
    LanguageNaming{QLocale::Finnish, "フィンランド語"},
    LanguageNaming{QLocale::Catalan, "カタルーニャ語"},
    LanguageNaming{QLocale::Arabic, "アラビア語"},
    LanguageNaming{QLocale::Hebrew, "ヘブライ語"},
    LanguageNaming{QLocale::Persian, "ペルシア語"},
    LanguageNaming{QLocale::Hindi, "ヒンディー語"},
    LanguageNaming{QLocale::Thai, "タイ語"},
    LanguageNaming{QLocale::Vietnamese, "ベトナム語"},
    LanguageNaming{QLocale::Indonesian, "インドネシア語"},
    LanguageNaming{QLocale::Malay, "マレー語"},
    LanguageNaming{QLocale::Filipino, "フィリピン語"},
    LanguageNaming{QLocale::Latin, "ラテン語"},
};

// ISO 639's codes that name no language of the stream's words.
bool NamesNoLanguage(const QString& code) {
    // Whole codes are compared, so LanguageName has to cut off the region first: "und-US" would
    // not match here.
    for (const char* none : {"und", "zxx", "mul", "mis", "qaa"}) {
        if (code.compare(QLatin1String(none), Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

// What the stream is, for the brackets: its codec and channels, or a
// subtitle file's name.
QString WhatItIs(const media::MediaStream& stream) {
    // A file name replaces codec and channels altogether.
    if (!stream.file.isEmpty())
        return QFileInfo(stream.file).fileName();
    QString codec =
        stream.codec == QLatin1String("Text") ? QStringLiteral("テキスト") : stream.codec;
    // The space is added only after a codec: "AAC" with 2 channels gives "AAC 2ch", an empty codec
    // gives "2ch".
    if (stream.channels > 0)
        codec += (codec.isEmpty() ? QString() : QStringLiteral(" ")) +
                 QStringLiteral("%1ch").arg(stream.channels);
    return codec;
}

QString ChosenText(const char* what, const QList<media::MediaStream>& streams, int shown) {
    const QString prefix = QString::fromUtf8(what) + QLatin1Char(' ');
    // An index past the end reads as nothing shown, which also keeps streams[shown] within the
    // list.
    if (shown < 0 || shown >= streams.size())
        return prefix + QStringLiteral("表示しない");
    return prefix + StreamCaption(shown, streams[shown]);
}

} // namespace

QString LanguageName(const QString& code) {
    const QString language = code.section(QLatin1Char('-'), 0, 0).section(QLatin1Char('_'), 0, 0);
    if (language.isEmpty() || NamesNoLanguage(language))
        return {};
    // A code Qt does not know becomes AnyLanguage, which the table does not hold, so the loop
    // finds nothing and the code itself is returned.
    const QLocale::Language known = QLocale::codeToLanguage(language);
    for (const LanguageNaming& naming : kLanguageNames) {
        if (naming.language == known)
            return QString::fromUtf8(naming.name);
    }
    // The uncut code goes back, region included.
    return code;
}

QString StreamCaption(int index, const media::MediaStream& stream) {
    QStringList names;
    if (const QString language = LanguageName(stream.language); !language.isEmpty())
        names.append(language);
    if (!stream.title.isEmpty())
        names.append(stream.title);
    const QString what = WhatItIs(stream);
    // The number is filled in before the names are joined on, so a "%1" inside a title stays as it
    // is.
    QString caption = QStringLiteral("%1: ").arg(index + 1) + names.join(QLatin1Char(' '));
    if (names.isEmpty())
        return caption + what;
    return what.isEmpty() ? caption : caption + QStringLiteral(" — ") + what;
}

QString StreamMenuText(int index, const media::MediaStream& stream) {
    // Doubling must come before the access key's own "&" is put in front, or that one would be
    // doubled too. Index 8 gives "&9: ...", index 9 plain "10: ...".
    QString text = StreamCaption(index, stream).replace(QLatin1Char('&'), QLatin1String("&&"));
    constexpr int kAccessKeys = 9;
    return index < kAccessKeys ? QLatin1Char('&') + text : text;
}

QString AngleCaption(int angle) {
    return QStringLiteral("アングル %1").arg(angle);
}

QString AudioChosenText(const media::MediaStreams& streams) {
    const int playing = streams.audioPlaying;
    if (playing < 0 || playing >= streams.audio.size())
        return QStringLiteral("音声 なし");
    return QStringLiteral("音声 ") + StreamCaption(playing, streams.audio[playing]);
}

QString SubtitleChosenText(const media::MediaStreams& streams) {
    return ChosenText("字幕", streams.subtitles, streams.subtitleShown);
}

QString SecondSubtitleChosenText(const media::MediaStreams& streams) {
    return ChosenText("第2字幕", streams.subtitles, streams.secondShown);
}

QString AngleChosenText(int angle) {
    return AngleCaption(angle);
}

int NextAudioStream(int playing, qsizetype count) {
    if (count <= 0)
        return -1;
    // With 3 streams, 2 leads to (2 + 1) % 3 = 0; a negative value, nothing playing, starts at 0.
    return playing < 0 ? 0 : int((playing + 1) % count);
}

int NextSubtitleChoice(int shown, qsizetype count) {
    if (count <= 0)
        return -1;
    // With 2 streams the steps run -1, 0, 1, -1. An index already past the end also leads to -1.
    return shown + 1 >= count ? -1 : shown + 1;
}

TrackChoice ChoiceOf(TrackKind kind, const media::MediaStream& stream, int index) {
    TrackChoice choice;
    choice.kind = kind;
    choice.language = stream.language;
    choice.title = stream.title;
    choice.codec = stream.codec;
    choice.file = stream.file;
    // A subtitle file is identified by its path, so its place in the list is not kept.
    choice.streamIndex = stream.file.isEmpty() ? index : -1;
    return choice;
}

QList<TrackChoice> OfferedChoices(TrackKind kind, const media::MediaStreams& streams) {
    const QList<media::MediaStream>& list =
        kind == TrackKind::Audio ? streams.audio : streams.subtitles;
    QList<TrackChoice> offered;
    // Second-line choices are offered with the kind Subtitle, since both lines draw on the same
    // list.
    for (qsizetype i = 0; i < list.size(); ++i)
        offered.append(
            ChoiceOf(kind == TrackKind::Audio ? kind : TrackKind::Subtitle, list[i], int(i)));
    return offered;
}

std::optional<int> EntryOfChoice(const TrackChoice& choice, const media::MediaStreams& streams) {
    // This -1 is a real answer, on which ApplyTrackChoices switches the stream off; an empty
    // result makes it leave the engine's selection alone.
    if (choice.off)
        return -1;
    const QList<media::MediaStream>& list =
        choice.kind == TrackKind::Audio ? streams.audio : streams.subtitles;
    for (qsizetype i = 0; i < list.size(); ++i) {
        // Language, title and codec play no part here. A choice without a file needs both its
        // index and an entry without a file: if entry 2 is a subtitle file, streamIndex 2 matches
        // nothing.
        const bool same = choice.file.isEmpty()
                              ? list[i].file.isEmpty() && choice.streamIndex == int(i)
                              : list[i].file == choice.file;
        if (same)
            return int(i);
    }
    return std::nullopt;
}

} // namespace namido
