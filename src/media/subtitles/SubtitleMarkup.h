#pragma once

// The text of a subtitle cue as GStreamer's text renderer takes it: Pango
// markup, always well formed (the renderer draws nothing of a cue whose
// markup it cannot parse), and never more than a screen can show: the
// renderer lays out and draws the whole of a cue at once, so one cue of ten
// megabytes of text, or of a hundred thousand nested tags, would take
// gigabytes and the picture would stand still. Pure functions.

#include <QByteArray>
#include <QString>
#include <QStringView>

#include <functional>
#include <optional>
#include <vector>

namespace namido::media {

// What one cue may carry: far more than the lines of subtitles a screen
// holds at any size the text renderer draws them, far less than what costs.
constexpr qsizetype kMostCueCharacters = 2000;
constexpr int kMostCueLines = 40;
// Elements inside one another, and in all.
constexpr int kDeepestCueMarkup = 8;
constexpr int kMostCueElements = 500;
// A size a cue's markup may ask for (Pango measures in 1024ths of a point):
// larger than a line the screen shows whole.
constexpr int kLargestCuePoints = 100;

// Builds the markup of one cue: text escaped, elements nested as they are
// opened and closed, those left open closed at the end, and everything past
// the limits above left out.
class CueMarkup {
public:
    // Characters that markup cannot hold (controls other than line end and
    // tab) are left out.
    void text(QStringView text);
    // attributes: written out as they are, with their leading blank
    // (` foreground="#FF0000"`); already escaped.
    void open(const QByteArray& name, const QByteArray& attributes = {});
    // Opens an element that encloses all that follows: close() never
    // reaches it, finish() closes it.
    void openEnclosing(const QByteArray& name, const QByteArray& attributes);
    // Closes the innermost open element of that name, and any opened inside
    // it; nothing when none is open.
    void close(const QByteArray& name);
    // Whether the text has reached a limit: what comes now is left out.
    bool full() const { return full_; }
    QByteArray finish();

private:
    struct Open {
        QByteArray name;
        bool written;
    };
    QByteArray out_;
    std::vector<Open> open_;
    std::size_t enclosing_ = 0; // of open_, those close() does not reach
    qsizetype characters_ = 0;
    int lines_ = 1;
    int elements_ = 0;
    bool full_ = false;
};

// A tag of text marked up in the manner of HTML.
struct MarkupTag {
    QString name; // in lower case
    bool closing = false;
    QStringView attributes; // what follows the name inside the brackets
};

// Walks such text: runs of text (with their character references decoded
// when `decodeReferences`) and tags, in order. A "<" that starts no tag (no
// letter after it, nor a WebVTT timestamp; no ">" after it before another
// "<") is text. Linear in the text.
void forEachMarkupPart(QStringView text, bool decodeReferences,
                       const std::function<void(QStringView)>& onText,
                       const std::function<void(const MarkupTag&)>& onTag);

// The value of an attribute among a tag's attributes, in any case of its
// name, quoted or not.
std::optional<QString> markupAttribute(QStringView attributes, QLatin1String name);

// A colour a subtitle file names (#RRGGBB, RRGGBB, or a name of letters) as
// Pango takes it; nothing for anything else.
std::optional<QByteArray> markupColour(const QString& colour);

// The language subtitle text is drawn in: that of the player, Japanese.
// Left to themselves, both renderers take the language from the desktop's
// locale (Pango its own default, libass harfbuzz's), and the fonts of more
// than one language (Noto Sans CJK, one face for all of them) draw the Han
// characters in that language's forms: the Chinese ones on a Chinese
// desktop. Declared Japanese, the text takes the Japanese forms whatever the
// locale, and the text renderer asks fontconfig for a Japanese face.
inline constexpr char kSubtitleLanguage[] = "ja";

// A cue of a text stream as the text renderer takes it: markup, bounded as
// above (of markup, only the elements and attributes Pango draws at a
// bounded cost; plain text escaped), its text in the language given (a
// language tag, Pango's `lang`: the language picks the face and the forms of
// characters that differ between languages).
QByteArray rendererTextCue(const QByteArray& cue, bool markup, const QByteArray& language);

} // namespace namido::media
