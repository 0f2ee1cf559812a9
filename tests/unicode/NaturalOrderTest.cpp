// The order of names a file manager shows, over a table of names.

#include "unicode/NaturalOrder.h"

#include <QStringList>

#include <algorithm>

#include <gtest/gtest.h>

namespace namido {
namespace {

// Decodes UTF-8, so that the tables can hold Japanese names and escaped bytes: "\xd9\xa3" is
// U+0663, the Arabic-Indic three.
QString U(const char* utf8) {
    return QString::fromUtf8(utf8);
}

// A row of the table. No check reads `why`; it tells the reader which rule the row stands for.
struct Pair {
    const char* first;
    const char* second;
    const char* why;
};

// Each pair in its order: `first` before `second`.
class NaturalPairs : public ::testing::TestWithParam<Pair> {};

// Asks in both directions, so a comparison that answers "less" whatever the order fails, and holds
// NaturalLess to the sign of NaturalCompare.
TEST_P(NaturalPairs, TheFirstComesFirstAndNotTheOtherWay) {
    const QString first = U(GetParam().first);
    const QString second = U(GetParam().second);
    EXPECT_LT(NaturalCompare(first, second), 0);
    EXPECT_GT(NaturalCompare(second, first), 0);
    EXPECT_TRUE(NaturalLess(first, second));
    EXPECT_FALSE(NaturalLess(second, first));
}

// Cases are named by index because a test name may not hold the characters of these file names.
// The row beyond 64 bits has twenty nines against a one and twenty zeros, both above
// 18446744073709551615. In the ties the first differing character decides: "ep01" precedes "ep1"
// as '0' precedes '1', and "Ep2" precedes "ep2" as 'E' precedes 'e'.
INSTANTIATE_TEST_SUITE_P(
    Table, NaturalPairs,
    ::testing::Values(Pair{"第2話.mkv", "第10話.mkv", "numbers by value"},
                      Pair{"ep9.mkv", "ep10.mkv", "numbers by value"},
                      Pair{"第２話.mkv", "第10話.mkv", "full-width digits are digits"},
                      Pair{"第９話.mkv", "第１０話.mkv", "full-width against full-width"},
                      Pair{"ep\xd9\xa3.mkv", "ep10.mkv", "Arabic-Indic three is three"},
                      Pair{"ep01.mkv", "ep2.mkv", "a leading zero does not make a number larger"},
                      Pair{"EP9.mkv", "ep10.mkv", "case does not count"},
                      Pair{"apple.mkv", "Banana.mkv", "letters without case"},
                      Pair{"Banana.mkv", "cherry.mkv", "letters without case"},
                      Pair{"ep1.mkv", "epa.mkv", "digits before letters"},
                      Pair{"ep１.mkv", "epa.mkv", "full-width digits before letters"},
                      Pair{"file.mkv", "file1.mkv", "the extension's dot before a number"},
                      Pair{"x", "x1", "a name before its longer form"},
                      Pair{"part 99999999999999999999", "part 100000000000000000000",
                           "numbers beyond 64 bits"},
                      // Equal by value and letters: the plain order decides.
                      Pair{"ep01.mkv", "ep1.mkv", "tie of leading zeros: plain order"},
                      Pair{"ep001.mkv", "ep01.mkv", "tie of leading zeros: plain order"},
                      Pair{"Ep2.mkv", "ep2.mkv", "tie of case: plain order"},
                      Pair{"第2話.mkv", "第２話.mkv", "tie of digit forms: plain order"}),
    [](const auto& info) { return std::to_string(info.index); });

TEST(NaturalOrder, ANameEqualsOnlyItself) {
    EXPECT_EQ(NaturalCompare(U("第2話.mkv"), U("第2話.mkv")), 0);
    EXPECT_EQ(NaturalCompare(QString(), QString()), 0);
    // An empty name comes before any other.
    EXPECT_LT(NaturalCompare(QString(), U("a")), 0);
}

// A season's files as a folder gives them, in any order, sort into episodes.
TEST(NaturalOrder, AFolderSortsIntoItsEpisodes) {
    // The expected order. "第100話a" stands before "第100話B" because case does not count; by plain
    // character codes 'B' would come before 'a'.
    const QStringList episodes{U("第1話.mkv"),   U("第２話.mkv"),      U("第3話.mkv"),
                               U("第10話.mkv"),  U("第11話 前編.mkv"), U("第11話 後編.mkv"),
                               U("第100話.mkv"), U("第100話a.mkv"),    U("第100話B.mkv")};
    QStringList shuffled = episodes;
    // A fixed shuffle, so a failure repeats: reversed, then turned by three, the list starts with
    // 第11話 後編 and ends with 第100話.
    std::reverse(shuffled.begin(), shuffled.end());
    std::rotate(shuffled.begin(), shuffled.begin() + 3, shuffled.end());
    std::sort(shuffled.begin(), shuffled.end(), NaturalLess);
    EXPECT_EQ(shuffled, episodes);
}

} // namespace
} // namespace namido
