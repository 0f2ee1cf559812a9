#include "unicode/StringLists.h"

#include "UnicodeTestSupport.h"
#include "unicode/TextCodecs.h"

#include <QList>

#include <functional>

#include <gtest/gtest.h>

namespace namido {
namespace {

TEST(StringListText, LineEndsAreCrLfOrEitherAloneAndAZeroByteIsAnOrdinaryCharacter) {
    TStringList list;
    list.setText(QByteArray("a\r\nb\nc\rd\n\re\r\r\nf") + QByteArray("\0g\r\nh", 5));
    const QList<QByteArray> expected{"a", "b", "c", "d", "", "e", "", QByteArray("f\0g", 3), "h"};
    ASSERT_EQ(list.count(), expected.size());
    for (qsizetype i = 0; i < expected.size(); ++i)
        EXPECT_EQ(list.strings(i), expected[i]) << i;
    EXPECT_EQ(list.text(), QByteArray("a\r\nb\r\nc\r\nd\r\n\r\ne\r\n\r\nf\0g\r\nh\r\n", 27));
}

TEST(StringListText, EmptyTextHasNoLinesAndAFinalLineEndAddsNone) {
    TStringList list;
    list.setText("");
    EXPECT_EQ(list.count(), 0);
    list.setText("x\r\n");
    EXPECT_EQ(list.count(), 1);
}

TEST(HashedStringList, LastOfEqualLinesAndKeysWinsIgnoringCase) {
    THashedStringList list;
    list.add("SET");
    list.add("VOL=1");
    list.add("set");
    list.add("vol=2");
    list.add("keyless");
    EXPECT_EQ(list.FindLine("Set"), 2);
    EXPECT_EQ(list.FindKey("VOL"), 3);
    EXPECT_EQ(list.FindKey("keyless"), -1);
    EXPECT_EQ(list.FindLine("VOL"), -1);
}

TEST(HashedStringList, CaseSensitiveListTellsCasesApart) {
    THashedStringList list(true);
    list.add("A=1");
    list.add("a=2");
    EXPECT_EQ(list.FindKey("A"), 0);
    EXPECT_EQ(list.FindKey("a"), 1);
}

struct ChangeCase {
    const char* name;
    std::function<void(THashedStringList&)> change;
    qsizetype keyPosition;  // where "K" is found afterwards
    qsizetype linePosition; // where "X" is found afterwards
};

class HashedStringListChange : public testing::TestWithParam<ChangeCase> {};

// Every change must drop both indexes, which the lookups before it had built.
TEST_P(HashedStringListChange, LookupsFollowEveryChange) {
    THashedStringList list;
    list.add("A=0");
    list.add("K=1");
    list.add("B=2");
    ASSERT_EQ(list.FindKey("K"), 1);
    ASSERT_EQ(list.FindLine("X"), -1);
    GetParam().change(list);
    EXPECT_EQ(list.FindKey("K"), GetParam().keyPosition);
    EXPECT_EQ(list.FindLine("X"), GetParam().linePosition);
}

INSTANTIATE_TEST_SUITE_P(
    Table, HashedStringListChange,
    testing::Values(
        ChangeCase{"Append",
                   [](THashedStringList& l) {
                       l.add("k=3");
                       l.add("X");
                   },
                   3, 4},
        ChangeCase{"Replace", [](THashedStringList& l) { l.put(1, "X"); }, -1, 1},
        ChangeCase{"ReplaceTheValueUnderItsKey",
                   [](THashedStringList& l) {
                       l.put(1, "k=7");
                       EXPECT_EQ(l.FindLine("K=7"), 1);
                       EXPECT_EQ(l.FindLine("K=1"), -1);
                   },
                   1, -1},
        ChangeCase{"ReplaceKeyElsewhere", [](THashedStringList& l) { l.put(2, "K=9"); }, 2, -1},
        ChangeCase{"Delete", [](THashedStringList& l) { l.remove(0); }, 0, -1},
        ChangeCase{"Clear", [](THashedStringList& l) { l.clear(); }, -1, -1},
        ChangeCase{"Assign",
                   [](THashedStringList& l) {
                       TStringList other;
                       other.add("X");
                       other.add("K=");
                       l.assign(other);
                   },
                   1, 0},
        ChangeCase{"InsideABatch",
                   [](THashedStringList& l) {
                       l.beginUpdate();
                       l.remove(1);
                       l.add("X");
                       EXPECT_EQ(l.FindLine("X"), 2);
                       l.add("K=5");
                       l.endUpdate();
                   },
                   3, 2},
        ChangeCase{"SetText", [](THashedStringList& l) { l.setText("X\r\nK=1\r\n"); }, 1, 0}),
    test::CaseName());

TEST(StringList, NamesAreTheKeyPartOrEmpty) {
    TStringList list;
    list.add("VOL=60=x");
    list.add("[");
    list.add("=v");
    EXPECT_EQ(list.names(0), "VOL");
    EXPECT_EQ(list.names(1), "");
    EXPECT_EQ(list.names(2), "");
}

TEST(StringList, AssignSharesTheAttachedObjects) {
    TStringList source;
    auto object = std::make_shared<TStringList>();
    source.addObject("S", object);
    TStringList copy;
    copy.add("old");
    copy.assign(source);
    ASSERT_EQ(copy.count(), 1);
    EXPECT_EQ(copy.objects(0).get(), object.get());
}

// Settings are written key after key into sections that a damaged or hostile
// file may make huge: the index is built once, not after every write.
TEST(HashedStringList, WritingKeyAfterKeyBuildsEachIndexOnce) {
    THashedStringList list;
    constexpr int kOldLines = 100000;
    for (int i = 0; i < kOldLines; ++i)
        list.add("OLD" + QByteArray::number(i) + "=x");
    for (int round = 0; round < 3; ++round) {
        for (int n = 1; n <= 30; ++n) {
            const QByteArray key = QByteArray::number(n);
            const QByteArray line = key + "=" + QByteArray::number(round);
            const qsizetype at = list.FindKey(key);
            at >= 0 ? list.put(at, line) : void(list.add(line));
        }
    }
    EXPECT_EQ(list.indexBuilds(), 1);
    EXPECT_EQ(list.FindKey("7"), kOldLines + 6);
    EXPECT_EQ(list.strings(kOldLines + 6), "7=2");
    EXPECT_EQ(list.FindLine("30=2"), kOldLines + 29);
    EXPECT_EQ(list.indexBuilds(), 2);
}

// The last line equal to `probe`, or whose key part is, by the code page's
// case rules unless case-sensitive: searched line by line.
qsizetype LastMatch(const QList<QByteArray>& lines, const QByteArray& probe, bool caseSensitive,
                    bool keysOnly) {
    const auto fold = [&](const QByteArray& text) {
        return caseSensitive ? text : AnsiUpperCase(text);
    };
    for (qsizetype i = lines.size() - 1; i >= 0; --i) {
        const qsizetype equals = AnsiEqualsPos(lines[i]);
        if (keysOnly && equals < 0)
            continue;
        if (fold(keysOnly ? lines[i].left(equals) : lines[i]) == fold(probe))
            return i;
    }
    return -1;
}

// The hashed lookups must find exactly what a line-by-line search finds: keys
// and lines differing only in ASCII case, Shift-JIS pairs whose second byte is
// a letter (never folded), duplicates and lines without "=", in a list big
// enough to grow the index several times.
TEST(HashedStringList, FindsWhatTheLineByLineSearchFinds) {
    const QList<QByteArray> pieces{"a", "A", "b", "\x83\x61", "\x83\x41", "\x82\x9f", "=", "z", ""};
    for (const bool caseSensitive : {false, true}) {
        THashedStringList hashed(caseSensitive);
        QList<QByteArray> lines;
        quint32 seed = 7;
        const auto nextPiece = [&] {
            seed = seed * 1103515245u + 12345u;
            return pieces[(seed >> 16) % pieces.size()];
        };
        for (int i = 0; i < 3000; ++i) {
            const QByteArray line = nextPiece() + nextPiece() + nextPiece() + nextPiece();
            hashed.add(line);
            lines.append(line);
        }
        for (const QByteArray& line : lines) {
            const QByteArray key = line.left(AnsiEqualsPos(line));
            ASSERT_EQ(hashed.FindLine(line), LastMatch(lines, line, caseSensitive, false))
                << line.toHex().constData();
            ASSERT_EQ(hashed.FindKey(key), LastMatch(lines, key, caseSensitive, true))
                << key.toHex().constData();
        }
    }
}

// Lines split from a file share its buffer: each keeps the buffer alive and
// copies itself when changed, leaving the others as they were.
TEST(StringListText, LinesOutliveTheirTextAndChangeAlone) {
    TStringList list;
    {
        QByteArray text = "ONE=1\r\nTWO=2\r\n";
        list.setText(text);
        text.fill('x');
    }
    QByteArray first = list.strings(0);
    first.append("0");
    EXPECT_EQ(first, "ONE=10");
    EXPECT_EQ(list.strings(0), "ONE=1");
    EXPECT_EQ(list.strings(1), "TWO=2");
    EXPECT_EQ(list.names(1), "TWO");
}

} // namespace
} // namespace namido
