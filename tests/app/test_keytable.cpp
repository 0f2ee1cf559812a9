// The table of every key: one meaning per key, the shortcuts the commands
// have always had, what the picture says of a key, and the README and both
// manual pages listing every key of it, so that they cannot drift apart.

#include "app/KeyTable.h"

#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QStringList>
#include <gtest/gtest.h>

#include <set>
#include <utility>

using namespace namido;

namespace {

// Key and modifiers are stored together, so S and Ctrl+S count as two entries. The second value
// insert returns is false when the pair is already in the set, and since EXPECT_TRUE doesn't stop
// the loop, one run names each duplicate.
TEST(KeyTable, EachKeyMeansOneThing) {
    std::set<std::pair<int, int>> seen;
    for (const KeyBinding& binding : KeyBindings()) {
        EXPECT_TRUE(
            seen.insert({int(binding.keys.key()), int(binding.keys.keyboardModifiers())}).second)
            << KeyText(binding.keys).toStdString() << " twice";
    }
}

// The commands' shortcuts, as users have always pressed them.
TEST(KeyTable, TheCommandsKeepTheirShortcuts) {
    // The left side is the name ShortcutOf is asked for. The right side is in Qt's portable text
    // form, so the comparison doesn't change with the platform or the language it runs in.
    const std::pair<const char*, const char*> shortcuts[] = {
        {"ActionPlay1", "Ctrl+P"},     {"ActionStop1", "Ctrl+S"}, {"FileOpen1", "Ctrl+O"},
        {"ActionSnap1", "Ctrl+C"},     {"MenuLoop1", "Ctrl+L"},   {"ActionControl1", "F10"},
        {"ActionFullScreeen1", "F11"}, {"ActionESC1", "Esc"},     {"ActionLoop1", ""},
    };
    for (const auto& [action, keys] : shortcuts)
        EXPECT_EQ(ShortcutOf(action).toString(QKeySequence::PortableText), QString(keys)) << action;
}

TEST(KeyTable, APressedKeyFindsItsCommandByItsModifiers) {
    // What amount holds depends on the command: for a seek, frame step or delay it is a signed
    // step, for a knob it is the Knob as an int, with the direction in the command itself. Rows
    // with nullopt expect no binding, and their amount is not compared.
    const struct {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        std::optional<KeyCommand> command;
        int amount;
    } cases[] = {
        {Qt::Key_Right, Qt::NoModifier, KeyCommand::SeekBy, 5000},
        {Qt::Key_Left, Qt::ShiftModifier, KeyCommand::SeekBy, -1000},
        {Qt::Key_Right, Qt::ControlModifier, KeyCommand::SeekBy, 30000},
        // The keypad's arrows are arrows.
        {Qt::Key_Left, Qt::KeypadModifier, KeyCommand::SeekBy, -5000},
        {Qt::Key_Right, Qt::AltModifier, std::nullopt, 0},
        {Qt::Key_Right, Qt::ShiftModifier | Qt::ControlModifier, std::nullopt, 0},
        {Qt::Key_Comma, Qt::NoModifier, KeyCommand::FrameStep, -1},
        {Qt::Key_Period, Qt::NoModifier, KeyCommand::FrameStep, 1},
        {Qt::Key_D, Qt::ControlModifier, KeyCommand::SoundDelay, 0},
        {Qt::Key_Z, Qt::ShiftModifier, KeyCommand::SubtitleDelay, -50},
        {Qt::Key_V, Qt::ShiftModifier, KeyCommand::KnobDown, int(Knob::Volume)},
        {Qt::Key_S, Qt::NoModifier, KeyCommand::KnobUp, int(Knob::Saturation)},
        // A command's shortcut is its action's, never the key handler's.
        {Qt::Key_S, Qt::ControlModifier, std::nullopt, 0},
        {Qt::Key_Escape, Qt::NoModifier, std::nullopt, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(KeyText(QKeyCombination(c.modifiers, c.key)).toStdString());
        const KeyBinding* found = FindPanelKey(c.key, c.modifiers);
        // Checks both directions: a key with a command must be found, and one without must not.
        // ASSERT leaves the whole test on a mismatch, so *c.command below is never read from an
        // empty optional.
        ASSERT_EQ(found != nullptr, c.command.has_value());
        if (found) {
            EXPECT_EQ(found->command, *c.command);
            EXPECT_EQ(found->amount, c.amount);
        }
    }
    // D, Z and T have panel bindings too, as the other lookups in these tests show, so having a
    // binding is not enough to be a knob letter.
    for (const Qt::Key letter : {Qt::Key_V, Qt::Key_R, Qt::Key_C, Qt::Key_B, Qt::Key_H, Qt::Key_S})
        EXPECT_TRUE(IsKnobLetter(letter));
    for (const Qt::Key other : {Qt::Key_D, Qt::Key_Z, Qt::Key_T, Qt::Key_Left})
        EXPECT_FALSE(IsKnobLetter(other));
}

TEST(KeyTable, ThePictureSaysTheDelaysTimesAndFrames) {
    const KeyBinding* sound = FindPanelKey(Qt::Key_D, Qt::NoModifier);
    const KeyBinding* subtitles = FindPanelKey(Qt::Key_Z, Qt::NoModifier);
    const KeyBinding* seek = FindPanelKey(Qt::Key_Right, Qt::NoModifier);
    // KeyMessage takes the binding itself, not a pointer, so the three lookups must have succeeded
    // before they are dereferenced.
    ASSERT_TRUE(sound && subtitles && seek);
    // The sign is written out for a positive delay as well, while zero carries none.
    EXPECT_EQ(KeyMessage(*sound, SignedMilliseconds(150)), "音声の遅れ +150 ms");
    EXPECT_EQ(KeyMessage(*sound, SignedMilliseconds(0)), "音声の遅れ 0 ms");
    EXPECT_EQ(KeyMessage(*subtitles, SignedMilliseconds(-500)), "字幕の遅れ -500 ms");
    EXPECT_EQ(KeyMessage(*seek, "0:01:05", "1:32:10"), "0:01:05 / 1:32:10");
    EXPECT_EQ(KeyMessage(*FindPanelKey(Qt::Key_T, Qt::NoModifier), "x"), QString());

    // Times are counted in 100-ns units, so a frame at 25 a second lasts 400,000 of them.
    constexpr qint64 kSecond = 10'000'000;
    // The last part of the text is the frame's number within its second, from 0. In the first row
    // 65 s gives 0:01:05 and the remaining 4,800,000 / 400,000 gives 12. In the third, 9,999,999 /
    // 400,000 is just under 25, so plain truncation would say 0:00:00:24 where the next second is
    // expected.
    const struct {
        qint64 time;
        qint64 frame;
        const char* text;
    } frames[] = {
        {65 * kSecond + 12 * kSecond / 25, kSecond / 25, "0:01:05:12"},
        {kSecond * 24 / 25, kSecond / 25, "0:00:00:24"},
        // Times a container rounded down: still their frames.
        {kSecond - 1, kSecond / 25, "0:00:01:00"},
        {3 * kSecond + 29 * 333'667 - 3'000, 333'667, "0:00:03:29"},
        {3725 * kSecond, kSecond / 30, "1:02:05:00"},
    };
    for (const auto& f : frames)
        EXPECT_EQ(TimeWithFrame(f.time, f.frame), QString::fromUtf8(f.text)) << f.time;
}

TEST(KeyTable, DelaysStepAndResetWithinTheirBounds) {
    EXPECT_EQ(SteppedDelay(150, 50), 200);
    EXPECT_EQ(SteppedDelay(150, -50), 100);
    // -3,599,980 - 50 would be -3,600,030, so the result stops at the bound, -3,600,000.
    EXPECT_EQ(SteppedDelay(-3'599'980, -50), -3'600'000);
    EXPECT_EQ(SteppedDelay(3'600'000, 50), 3'600'000);
    // A step of 0 means reset, not "stay": -750 becomes 0. The Ctrl+D binding relies on this by
    // carrying the amount 0.
    EXPECT_EQ(SteppedDelay(-750, 0), 0);
}

// --- The documents list every key ----------------------------------------------

QString SourceText(const char* path) {
    // The path starts from the source directory fixed at build time, so the test can run from any
    // working directory.
    QFile file(QStringLiteral(NAMIDO_SOURCE_DIR "/") + QLatin1String(path));
    // ASSERT can't be used in a function that returns a value. A file that didn't open gives an
    // empty text, and the callers then find no keys in it.
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path;
    return QString::fromUtf8(file.readAll());
}

// The keys in the first column of the README's key table.
QSet<QString> ReadmeKeys() {
    const QString readme = SourceText("README.md");
    const qsizetype start = readme.indexOf("\n## Keys\n");
    // The search starts one past the match, because the Keys heading itself begins with the same
    // "\n## " and would otherwise be found as its own end.
    const qsizetype end = readme.indexOf("\n## ", start + 1);
    QSet<QString> keys;
    static const QRegularExpression kCode(QStringLiteral("`([^`]+)`"));
    for (const QString& line : readme.mid(start, end - start).split('\n')) {
        // Skips the table's header and ruler rows as well as plain text, since only rows with a
        // key open with a backtick.
        if (!line.startsWith("| `"))
            continue;
        // The line begins with '|', so field 0 is the empty text before it and field 1 is the
        // first cell. That cell may name several keys, each in its own backticks.
        const QString firstCell = line.section('|', 1, 1);
        for (const auto& match : kCode.globalMatch(firstCell))
            keys.insert(match.captured(1));
    }
    return keys;
}

// The arguments of a man macro line, quotes taken off.
QStringList MacroArguments(const QString& line) {
    QStringList arguments;
    QString current;
    bool quoted = false;
    // Kept apart from current being empty, so that a quoted empty argument still counts as one.
    bool inArgument = false;
    // section drops the macro's name. For example, .BR F10 ", " Esc gives the three arguments
    // "F10", ", " and "Esc".
    for (const QChar c : line.section(' ', 1)) {
        if (c == '"') {
            quoted = !quoted;
            inArgument = true;
        } else if (c == ' ' && !quoted) {
            // Several spaces in a row add no empty arguments.
            if (inArgument)
                arguments.append(current);
            current.clear();
            inArgument = false;
        } else {
            current += c;
            inArgument = true;
        }
    }
    // The last argument has no space after it to close it, so it is added here.
    if (inArgument)
        arguments.append(current);
    return arguments;
}

// The keys a manual page's section of keys names in its tags (the line after
// each .TP); a tag's keys are parted by ", " (a "," alone is the comma key).
QSet<QString> ManualKeys(const char* page, const char* section) {
    const QStringList lines = SourceText(page).split('\n');
    QSet<QString> keys;
    bool inSection = false;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        // Each new heading decides afresh, so the section ends at the next .SH. The heading is
        // compared as written, quotes included.
        if (lines[i].startsWith(".SH "))
            inSection = lines[i].mid(4).trimmed() == QString::fromUtf8(section);
        // The check on i + 1 keeps the read of the tag line below within the list.
        if (!inSection || lines[i] != ".TP" || i + 1 >= lines.size())
            continue;
        const QString tag = lines[i + 1];
        // Also lets through .BR and other macros that begin with .B.
        if (!tag.startsWith(".B"))
            continue;
        for (const QString& argument : MacroArguments(tag)) {
            if (argument != QLatin1String(", "))
                keys.insert(argument);
        }
    }
    return keys;
}

TEST(KeyTable, TheReadmeAndBothManualPagesListEveryKey) {
    const std::pair<const char*, QSet<QString>> documents[] = {
        {"README.md", ReadmeKeys()},
        {"resources/man/namido3.1.in", ManualKeys("resources/man/namido3.1.in", "KEYS AND MOUSE")},
        {"resources/man/ja/namido3.1.in",
         ManualKeys("resources/man/ja/namido3.1.in", "キーとマウス")},
    };
    for (const auto& [document, keys] : documents) {
        SCOPED_TRACE(document);
        // Fails with one clear message when a section was renamed or its layout changed, before
        // the loop reports each key as missing.
        EXPECT_GT(keys.size(), 20) << "the key table was found";
        // The check runs one way: each key of the table must be in the document, spelled exactly
        // as KeyText writes it, but a document may list keys the table lacks.
        for (const KeyBinding& binding : KeyBindings())
            EXPECT_TRUE(keys.contains(KeyText(binding.keys)))
                << KeyText(binding.keys).toStdString() << " is not listed";
    }
}

} // namespace
