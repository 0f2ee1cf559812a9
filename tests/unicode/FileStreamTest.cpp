/*
 * Runs TFileStreamW against real files in a temporary folder that each test gets afresh, and
 * checks the data, the kind of exception and the exact message. The fixture settles the locale
 * variables first, because a message ends in the system's own error text. Parameterised classes
 * built on the fixture cover the mode word: which modes are refused, what access a mode grants,
 * and which modes can hold one file together. For the last, HolderProcess keeps the file open in
 * another process while the test tries its own stream.
 */
#include "unicode/wsStream.h"

#include "UnicodeTestSupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cerrno>
#include <cstdlib>
#include <functional>

#include <gtest/gtest.h>

namespace namido {
namespace {

using test::HolderProcess;
using test::ReadFileBytes;
using test::WriteFileBytes;

// A full message is the prefix, the absolute path, one of the two middles and the system text.
// Open and create errors share the prefix and differ in the middle.
const QString kOpenPrefix = QStringLiteral("ファイル \"");
const QString kOpenMiddle = QStringLiteral("\" は開けません。");
const QString kCreateMiddle = QStringLiteral("\" を作成できません。");

// Runs `action` and returns the message of the exception of type Error it throws.
template <typename Error> QString MessageOf(const std::function<void()>& action) {
    // An exception of another type is not caught here and reaches gtest, which fails the test. If
    // nothing is thrown, the failure is recorded below and the caller goes on with an empty
    // string.
    try {
        action();
    } catch (const Error& error) {
        return error.message();
    }
    ADD_FAILURE() << "no error of the expected kind";
    return {};
}

class FileStreamTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        // The system texts in these tests are the untranslated ones.
        ::setenv("LC_ALL", "C.UTF-8", 1);
        ::unsetenv("LANGUAGE");
        ::unsetenv("LOCPATH");
    }
    QString path(const QString& name) const { return dir_.filePath(name); }

    QTemporaryDir dir_;
};

TEST_F(FileStreamTest, CreateEmptiesAnExistingFile) {
    WriteFileBytes(path("a.ini"), "old content");
    TFileStreamW stream(path("a.ini"), fmCreate);
    EXPECT_EQ(stream.size(), 0);
    // Read while the stream is still open: the emptying has to reach the file at once, not at the
    // close.
    EXPECT_EQ(ReadFileBytes(path("a.ini")), "");
}

TEST_F(FileStreamTest, ReadsWritesSeeksAndResizes) {
    {
        // Step by step: abcdef is written, the position goes back to 4, and XY over ef gives
        // abcdXY with the size still 6. Reading bc from 1 leaves the position at 3; cutting to 5
        // drops the Y and moves the position to the new end.
        TFileStreamW stream(path("new.bin"), fmCreate);
        stream.writeBuffer("abcdef", 6);
        EXPECT_EQ(stream.seek(-2, TSeekOrigin::End), 4);
        stream.writeBuffer("XY", 2);
        EXPECT_EQ(stream.size(), 6);
        stream.setPosition(1);
        char two[2];
        stream.readBuffer(two, 2);
        EXPECT_EQ(QByteArray(two, 2), "bc");
        stream.setSize(5);
        EXPECT_EQ(stream.position(), 5);
    }
    EXPECT_EQ(ReadFileBytes(path("new.bin")), "abcdX");
    TFileStreamW reader(path("new.bin"), fmOpenRead | fmShareDenyWrite);
    EXPECT_EQ(reader.readToEnd(), "abcdX");
    // write reports the count it managed and does not throw, while writeBuffer throws when the
    // count falls short.
    EXPECT_EQ(reader.write("z", 1), 0); // opened for reading only
    EXPECT_THROW(reader.writeBuffer("z", 1), EWriteError);
}

TEST_F(FileStreamTest, MissingFileGivesOpenErrorWithAbsolutePathAndSystemText) {
    // The folder sub does not exist; the message has to show the path made absolute, with sub/..
    // folded away. The working folder belongs to the whole process, so it is put back before the
    // result is checked.
    const QString previous = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(dir_.path()));
    const QString message = MessageOf<EFOpenError>(
        [] { TFileStreamW stream(QStringLiteral("sub/../missing.ini"), fmOpenRead | 0x20); });
    QDir::setCurrent(previous);
    EXPECT_EQ(message, kOpenPrefix + path("missing.ini") + kOpenMiddle +
                           QStringLiteral("No such file or directory"));
}

TEST_F(FileStreamTest, CreateInMissingFolderGivesCreateError) {
    const QString target = path("no/such/folder.ini");
    EXPECT_EQ(MessageOf<EFCreateError>([&] { TFileStreamW stream(target, fmCreate); }),
              kOpenPrefix + target + kCreateMiddle + QStringLiteral("No such file or directory"));
}

TEST_F(FileStreamTest, FolderCannotBeOpenedOrCreated) {
    // Linux lets open(2) take a folder for reading, so success of that call is not enough to
    // accept the path.
    EXPECT_EQ(MessageOf<EFOpenError>([&] { TFileStreamW stream(dir_.path(), 0x20); }),
              kOpenPrefix + dir_.path() + kOpenMiddle + QStringLiteral("Is a directory"));
    EXPECT_THROW(TFileStreamW(dir_.path(), fmCreate), EFCreateError);
}

TEST_F(FileStreamTest, ErrorsAreStreamErrorsWithUtf8What) {
    // Catching the standard base class shows that code which knows only std::runtime_error gets
    // the message too, in UTF-8. The last check keeps open errors distinct from create errors.
    try {
        TFileStreamW stream(path("missing.ini"), 0x20);
        FAIL() << "opened a missing file";
    } catch (const std::runtime_error& error) {
        const auto* streamError = dynamic_cast<const EStreamError*>(&error);
        ASSERT_NE(streamError, nullptr);
        EXPECT_EQ(QByteArray(error.what()), streamError->message().toUtf8());
        EXPECT_EQ(streamError->errorCode(), ENOENT);
        EXPECT_EQ(dynamic_cast<const EFCreateError*>(&error), nullptr);
    }
}

TEST_F(FileStreamTest, PathOutsideTheCodePageOpensAndShowsQuestionMarksInMessages) {
    const QString name = QStringLiteral("曲한🎵.ini");
    WriteFileBytes(path(name), "x");
    TFileStreamW stream(path(name), 0x20);
    EXPECT_EQ(stream.readToEnd(), "x");
    // Only the message loses characters, the file above opened under its true name. A character
    // outside the code page becomes one question mark, even the emoji with its two UTF-16 units,
    // while 無 stays as it is.
    const QString message =
        MessageOf<EFOpenError>([&] { TFileStreamW missing(path(QStringLiteral("한.ini")), 0x20); });
    EXPECT_TRUE(message.contains(QStringLiteral("/?.ini\""))) << message.toStdString();
    EXPECT_TRUE(MessageOf<EFCreateError>([&] {
                    TFileStreamW create(path(QStringLiteral("無/🎵.ini")), fmCreate);
                }).contains(QStringLiteral("/無/?.ini\"")));
}

class RefusedModeTest : public FileStreamTest, public testing::WithParamInterface<uint16_t> {};

// The error recorded before is what the message shows: proof that nothing was
// tried on the file system, where the existing file would have opened.
TEST_P(RefusedModeTest, IsAnOpenErrorWithoutTouchingTheFile) {
    WriteFileBytes(path("a.ini"), "keep");
    // Set after the file is written, since that write could change errno.
    errno = EXDEV;
    EXPECT_EQ(MessageOf<EFOpenError>([&] { TFileStreamW stream(path("a.ini"), GetParam()); }),
              kOpenPrefix + path("a.ini") + kOpenMiddle +
                  QStringLiteral("Invalid cross-device link"));
    EXPECT_EQ(ReadFileBytes(path("a.ini")), "keep");
}

// These modes have 3 in bits 0-1, as 0x0023 does, or more than 4 in bits 4-7, as 0x0050 does. In
// 0xFFFE the access value is 2, which is valid, so the refusal comes from the F in bits 4-7.
INSTANTIATE_TEST_SUITE_P(Modes, RefusedModeTest,
                         testing::Values(uint16_t(0x0003), uint16_t(0x0023), uint16_t(0x0050),
                                         uint16_t(0x0052), uint16_t(0x00F0), uint16_t(0xFF03),
                                         uint16_t(0xFFFE)));

struct AccessCase {
    uint16_t mode;
    bool reads;
    bool writes;
};

class AcceptedModeTest : public FileStreamTest, public testing::WithParamInterface<AccessCase> {};

// Bits 2-3 and 8-15 and the rights argument change nothing.
TEST_P(AcceptedModeTest, OpensWithTheAccessOfBitsZeroAndOne) {
    WriteFileBytes(path("a.ini"), "abc");
    // Each round opens the file anew and writes over bytes that are there, so it stays three bytes
    // long and the next round has something to read. An access the mode lacks gives a count of 0,
    // not an exception.
    for (uint32_t rights : {0u, 0x1FFu, 0xFFFFFFFFu}) {
        TFileStreamW stream(path("a.ini"), GetParam().mode, rights);
        char byte = 0;
        EXPECT_EQ(stream.read(&byte, 1), GetParam().reads ? 1 : 0);
        EXPECT_EQ(stream.write("b", 1), GetParam().writes ? 1 : 0);
    }
}

// An access value of 0 reads, 1 writes and 2 does both: 0x0011 can only write, and 0x8042 does
// both in spite of its high bit.
INSTANTIATE_TEST_SUITE_P(
    Modes, AcceptedModeTest,
    testing::Values(AccessCase{0x0000, true, false}, AccessCase{0x0020, true, false},
                    AccessCase{0xFF20, true, false}, AccessCase{0x0C40, true, false},
                    AccessCase{0x0011, false, true}, AccessCase{0x0032, true, true},
                    AccessCase{0x8042, true, true}));

struct SharingCase {
    const char* name;
    uint16_t held;   // the other process's stream
    uint16_t wanted; // this process's stream
    bool opens;
};

class SharingTest : public FileStreamTest, public testing::WithParamInterface<SharingCase> {};

TEST_P(SharingTest, AnotherProcessStreamAdmitsOrRefuses) {
    const SharingCase& c = GetParam();
    WriteFileBytes(path("a.ini"), "content");
    HolderProcess other(path("a.ini"), c.held);
    ASSERT_TRUE(other.holding());
    // Taken once the holder is running, because a holder that creates the file replaces its
    // content.
    const QByteArray before = ReadFileBytes(path("a.ini"));
    if (c.opens) {
        EXPECT_NO_THROW(TFileStreamW(path("a.ini"), c.wanted));
    } else if (c.wanted == fmCreate) {
        EXPECT_EQ(MessageOf<EFCreateError>([&] { TFileStreamW stream(path("a.ini"), c.wanted); }),
                  kOpenPrefix + path("a.ini") + kCreateMiddle +
                      QStringLiteral("Resource temporarily unavailable"));
        // A create that truncated as part of opening would lose the content and still report the
        // refusal, so the message alone does not prove enough.
        EXPECT_EQ(ReadFileBytes(path("a.ini")), before); // not emptied
    } else {
        EXPECT_EQ(MessageOf<EFOpenError>([&] { TFileStreamW stream(path("a.ini"), c.wanted); }),
                  kOpenPrefix + path("a.ini") + kOpenMiddle +
                      QStringLiteral("Resource temporarily unavailable"));
    }
}

// Bits 4-7 say what a stream allows beside it: 4 shares, so 0x42 and 0x41 write together, and 2
// admits the reader 0x20 but not the writer 0x21. Both sides have to agree: a holder with 0x40
// shares, yet fmCreate is refused, as it admits nobody beside it. A mode of 0x00 keeps others out
// just as 0x10 does.
INSTANTIATE_TEST_SUITE_P(
    Table, SharingTest,
    testing::Values(SharingCase{"TwoReaders", 0x20, 0x20, true},
                    SharingCase{"ReaderAndSharingReader", 0x20, 0x40, true},
                    SharingCase{"SharingWriters", 0x42, 0x41, true},
                    SharingCase{"ReaderKeepsOutWriter", 0x20, 0x21, false},
                    SharingCase{"ReaderKeepsOutCreator", 0x20, fmCreate, false},
                    SharingCase{"SharingReaderKeepsOutCreator", 0x40, fmCreate, false},
                    SharingCase{"CreatorKeepsOutReader", fmCreate, 0x20, false},
                    SharingCase{"CreatorKeepsOutSharingReader", fmCreate, 0x40, false},
                    SharingCase{"CreatorKeepsOutCreator", fmCreate, fmCreate, false},
                    SharingCase{"ExclusiveKeepsOutReader", 0x10, 0x20, false},
                    SharingCase{"CompatibleKeepsOutSharingReader", 0x00, 0x40, false},
                    SharingCase{"DenyReadKeepsOutDenyRead", 0x30, 0x30, false}),
    test::CaseName());

TEST_F(FileStreamTest, FileIsFreeAgainWhenTheOtherProcessCloses) {
    WriteFileBytes(path("a.ini"), "x");
    {
        HolderProcess other(path("a.ini"), fmCreate);
        ASSERT_TRUE(other.holding());
        EXPECT_THROW(TFileStreamW(path("a.ini"), 0x20), EFOpenError);
    }
    TFileStreamW stream(path("a.ini"), 0x20);
    // This is the holder's text: its fmCreate emptied the file of the x before it wrote.
    EXPECT_EQ(stream.readToEnd(), "held");
}

TEST_F(FileStreamTest, CreateNewRefusesAnExistingFile) {
    WriteFileBytes(path("a.ini"), "x");
    try {
        TFileStreamW::CreateNew(path("a.ini"));
        FAIL() << "an existing file was taken";
    } catch (const EFCreateError& error) {
        EXPECT_EQ(error.errorCode(), EEXIST);
    }
    EXPECT_EQ(ReadFileBytes(path("a.ini")), "x");
    EXPECT_EQ(TFileStreamW::CreateNew(path("b.ini"))->size(), 0);
}

// The system text follows the locale the environment names. The Japanese
// locale is compiled into the test's own folder; without localedef the test
// is skipped.
TEST_F(FileStreamTest, SystemTextIsInTheUsersLocale) {
    const QString locales = path("locales");
    QDir().mkpath(locales);
    const QByteArray command = "localedef -i ja_JP -f UTF-8 '" + QFile::encodeName(locales) +
                               "/ja_JP.UTF-8' >/dev/null 2>&1";
    if (std::system(command.constData()) != 0)
        GTEST_SKIP() << "localedef cannot build ja_JP.UTF-8";
    ::setenv("LOCPATH", QFile::encodeName(locales).constData(), 1);
    ::setenv("LC_ALL", "ja_JP.UTF-8", 1);
    // The locale changes in the middle of the run, so the text is right only if the environment is
    // looked at when the error is raised. The variables are put back before the checks, so a skip
    // or a failure does not leave them set for later tests.
    const QString message =
        MessageOf<EFOpenError>([&] { TFileStreamW stream(path("missing.ini"), 0x20); });
    ::setenv("LC_ALL", "C.UTF-8", 1);
    ::unsetenv("LOCPATH");
    // A locale can be there without translated messages; the C library then keeps to the English
    // text.
    if (message.endsWith(QStringLiteral("No such file or directory")))
        GTEST_SKIP() << "no Japanese message catalogue of the C library";
    EXPECT_EQ(message, kOpenPrefix + path("missing.ini") + kOpenMiddle +
                           QStringLiteral("そのようなファイルやディレクトリはありません"));
}

} // namespace
} // namespace namido
