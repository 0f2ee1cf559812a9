// Runs with the German locale (see CMakeLists.txt): a decimal comma and
// day.month.year dates show that the user's conventions are followed.

#include "unicode/wsMemIni.h"
#include "unicode/wsStream.h"

#include <QTemporaryDir>

#include <cmath>

#include <gtest/gtest.h>

namespace namido {
namespace {

class IniValuesTest : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir_.isValid()); }

    QTemporaryDir dir_;
    // Declared after dir_ because its initializer asks dir_ for the path: members are constructed
    // in declaration order and destroyed in reverse.
    TMemIniFileW ini_{dir_.filePath(QStringLiteral("values.ini"))};
};

const TDateTime kMayDay = EncodeDateTime(QDate(2024, 5, 1), QTime(13, 45, 7));

TEST(DateTimeValue, CountsDaysFromTheEndOf1899WithTheTimeAsFraction) {
    EXPECT_EQ(EncodeDateTime(QDate(1899, 12, 30), QTime(0, 0)), 0.0);
    EXPECT_EQ(EncodeDateTime(QDate(1900, 1, 1), QTime(18, 0)), 2.75);
    // Before day zero the fraction still counts forward from midnight: 29 December is day -1, and
    // 06:00 adds a quarter to the magnitude, giving -1.25 rather than -0.75.
    EXPECT_EQ(EncodeDateTime(QDate(1899, 12, 29), QTime(6, 0)), -1.25);
    EXPECT_EQ(DateOfDateTime(-1.25), QDate(1899, 12, 29));
    EXPECT_EQ(TimeOfDateTime(-1.25), QTime(6, 0));
    EXPECT_EQ(DateOfDateTime(kMayDay), QDate(2024, 5, 1));
    EXPECT_EQ(TimeOfDateTime(kMayDay), QTime(13, 45, 7));
}

TEST_F(IniValuesTest, FloatUsesTheLocalesSeparatorAndFifteenDigits) {
    ini_.WriteFloatValue("F", "A", 1234.5);
    // As a double this sum is 0.30000000000000004; rounding to fifteen significant digits leaves
    // 0.3.
    ini_.WriteFloatValue("F", "B", 0.1 + 0.2);
    EXPECT_EQ(ini_.ReadTextValue("F", "A", ""), "1234,5");
    EXPECT_EQ(ini_.ReadTextValue("F", "B", ""), "0,3");
    EXPECT_EQ(ini_.ReadFloatValue("F", "A", -1), 1234.5);
    // The whole text has to be a number in the locale's form. A group separator, trailing letters,
    // plain words and an empty value each give the default -1.
    for (const char* text : {"1.234,5", "1234.5x", "abc", ""}) {
        ini_.WriteTextValue("F", "C", text);
        EXPECT_EQ(ini_.ReadFloatValue("F", "C", -1), -1) << text;
    }
}

TEST_F(IniValuesTest, DatesAndTimesUseTheLocalesForms) {
    ini_.WriteDateValue("D", "DATE", kMayDay);
    ini_.WriteDateTimeValue("D", "BOTH", kMayDay);
    // A time of exactly midnight is left out of the text, and reading the bare date gives the
    // whole day number again.
    ini_.WriteDateTimeValue("D", "MIDNIGHT", EncodeDateTime(QDate(2024, 5, 1), QTime(0, 0)));
    ini_.WriteTimeValue("D", "TIME", kMayDay);
    EXPECT_EQ(ini_.ReadTextValue("D", "DATE", ""), "01.05.2024");
    EXPECT_EQ(ini_.ReadTextValue("D", "BOTH", ""), "01.05.2024 13:45:07");
    EXPECT_EQ(ini_.ReadTextValue("D", "MIDNIGHT", ""), "01.05.2024");
    EXPECT_EQ(ini_.ReadTextValue("D", "TIME", ""), "13:45:07");

    EXPECT_EQ(ini_.ReadDateValue("D", "DATE", -1), std::trunc(kMayDay));
    // Exact equality holds because kMayDay has whole seconds, so the written text loses nothing.
    EXPECT_EQ(ini_.ReadDateTimeValue("D", "BOTH", -1), kMayDay);
    EXPECT_EQ(ini_.ReadDateTimeValue("D", "MIDNIGHT", -1), std::trunc(kMayDay));
    EXPECT_EQ(TimeOfDateTime(ini_.ReadTimeValue("D", "TIME", -1)), QTime(13, 45, 7));
    EXPECT_LT(ini_.ReadTimeValue("D", "TIME", -1), 1);
    for (const char* key : {"DATE", "BOTH", "TIME"}) {
        // 31 February does not exist and "xx" is no time, so all three readers must fall back to
        // the default.
        ini_.WriteTextValue("D", key, "31.02.2024 xx");
        EXPECT_EQ(ini_.ReadDateValue("D", key, -1), -1) << key;
        EXPECT_EQ(ini_.ReadDateTimeValue("D", key, -1), -1) << key;
        EXPECT_EQ(ini_.ReadTimeValue("D", key, -1), -1) << key;
    }
    EXPECT_EQ(ini_.ReadDateValue("D", "NONE", 7.5), 7.5);
}

TEST_F(IniValuesTest, HexOfAMemoryStreamKeepsItsPosition) {
    // The explicit length is needed because the first byte is zero and would otherwise end the
    // literal.
    TMemoryStream source(QByteArray("\x00\x01\xAB\xff", 4));
    source.setPosition(1);
    // Writing starts at position 1, so the leading 00 is missing from the text, and the position
    // is put back afterwards.
    ini_.WriteHexValue("H", "K", source);
    EXPECT_EQ(ini_.ReadTextValue("H", "K", ""), "01ABFF");
    EXPECT_EQ(source.position(), 1);

    TMemoryStream target(QByteArray("xy"));
    target.setPosition(2);
    // The three decoded bytes go in at position 2, behind "xy". The position stays there, ready to
    // read them.
    EXPECT_EQ(ini_.ReadHexValue("H", "K", target), 3);
    EXPECT_EQ(target.memory(), QByteArray("xy\x01\xAB\xff"));
    EXPECT_EQ(target.position(), 2);

    ini_.WriteTextValue("H", "LOWER", "0aff");
    TMemoryStream lower;
    EXPECT_EQ(ini_.ReadHexValue("H", "LOWER", lower), 2);
    EXPECT_EQ(lower.memory(), QByteArray("\x0a\xff"));
}

TEST_F(IniValuesTest, HexOfAFileStreamMovesItsPosition) {
    const QString path = dir_.filePath(QStringLiteral("bytes.bin"));
    {
        TFileStreamW file(path, fmCreate);
        file.writeBuffer("ab\x10\x20", 4);
        file.setPosition(2);
        // Only the bytes from position 2 onwards are written, 10 and 20, and the file is left at
        // its end, 4.
        ini_.WriteHexValue("H", "K", file);
        EXPECT_EQ(file.position(), 4);
        EXPECT_EQ(ini_.ReadTextValue("H", "K", ""), "1020");
        // Decoding writes the two bytes at position 4, which grows the file to 6.
        EXPECT_EQ(ini_.ReadHexValue("H", "K", file), 2);
        EXPECT_EQ(file.position(), 6);
        EXPECT_EQ(ini_.ReadHexValue("H", "NONE", file), 0);
        EXPECT_EQ(file.size(), 6);
        // Nothing follows position 6, so the key is stored with an empty value. The read below
        // gets "" and not its default "d", which shows that the key exists.
        file.setPosition(6);
        ini_.WriteHexValue("H", "EMPTY", file);
    }
    EXPECT_EQ(ini_.ReadTextValue("H", "EMPTY", "d"), "");
    TFileStreamW file(path, fmOpenRead);
    EXPECT_EQ(file.readToEnd(), QByteArray("ab\x10\x20\x10\x20"));
}

} // namespace
} // namespace namido
