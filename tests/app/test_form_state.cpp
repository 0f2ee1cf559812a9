// The window's own state file beside its settings file: loaded at start,
// saved with the settings and at close, by its own rules, never touching the
// settings file.

#include "FormTestAccess.h"

#include "unicode/ProgramStateFile.h"
#include "unicode/wsFileOp.h"

#include "UnicodeTestSupport.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>
#include <sys/stat.h>

using namespace namido;
using namido::test::ReadFileBytes;
using namido::test::WriteFileBytes;

namespace {

// Each test builds the window, changes the live state through programState(), saves it by a
// settings save, a state save or a close query, and reads the result back from disk. MakeForm()
// has to run before programState(), because it creates the access object that the latter goes
// through. A test that needs a file present at start writes it before MakeForm(), since SetUp()
// removes both files.
const FileIdentity kFile{1234, 1'700'000'000, 5};
const QString kHeadset = QStringLiteral("bluez_output.00_1B_66_AA_BB_CC.1");

// What the state file holds; the empty state for none.
ProgramState Stored(const QString& path) {
    // Bytes that do not parse become an empty state, so a bad file shows up as a failed comparison
    // and not as a read from an empty optional.
    return ParseProgramState(ReadFileBytes(path)).value_or(ProgramState());
}

// If the stat call fails, the zeroed struct comes back unchanged. The word struct is needed
// because a function of the same name hides the type.
struct stat StatOf(const QString& path) {
    struct stat info {};
    ::stat(QFile::encodeName(path).constData(), &info);
    return info;
}

class StateTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(temp.isValid());
        qputenv("XDG_DATA_HOME", QFile::encodeName(temp.filePath("data")));
        // The settings path derives from the program's own path, not from temp, so removing the
        // temporary directory does not clean it up; both files are removed by hand here and in
        // TearDown().
        settings = ChangeFileExtW(ParamStrW(0), ".ini");
        state = StateFileBeside(settings);
        QFile::remove(settings);
        QFile::remove(state);
    }
    void TearDown() override {
        // The form goes first, so that nothing it does on destruction can leave a file behind the
        // removals. The chmod covers a test that stopped while the settings file was still
        // read-only.
        form.reset();
        ::chmod(QFile::encodeName(settings).constData(), 0644);
        QFile::remove(settings);
        QFile::remove(state);
    }
    TNamido1Form& MakeForm() {
        form = std::make_unique<TNamido1Form>();
        access = std::make_unique<FormTestAccess>(*form);
        // Saving depends on this flag: with false, neither file is written.
        access->setFixedDisk(true);
        return *form;
    }
    ProgramState& programState() { return access->stateFile().state(); }

    QTemporaryDir temp;
    QString settings;
    QString state;
    std::unique_ptr<TNamido1Form> form;
    std::unique_ptr<FormTestAccess> access;
};

TEST_F(StateTest, TheStateLiesBesideTheSettingsAndSurvivesARestart) {
    MakeForm();
    EXPECT_EQ(access->stateFile().path(), state);
    EXPECT_EQ(QFileInfo(state).absolutePath(), QFileInfo(settings).absolutePath());
    EXPECT_NE(QFileInfo(state).fileName(), QFileInfo(settings).fileName());
    programState().rememberResumePlace(QStringLiteral("/videos/a.mkv"), kFile, {600'000'000, 0});
    programState().rememberSoundDelayMs(kHeadset, 200);
    ASSERT_TRUE(access->closeQuery());
    // The first window must be gone before MakeForm() builds the next one, because assigning to
    // the pointer would construct the new form while the old one still lives.
    form.reset();

    MakeForm();
    EXPECT_EQ(programState().resumePlace(QStringLiteral("/videos/a.mkv"), kFile),
              (ResumePlace{600'000'000, 0}));
    EXPECT_EQ(programState().soundDelayMs(kHeadset), 200);
}

// The settings file keeps its bytes, and its very file, through saves of the
// state; a settings file that may not be written stops no save of the state.
TEST_F(StateTest, SavesOfTheStateLeaveTheSettingsFileAlone) {
    const QByteArray stored = "[SET]\r\nLOOP=1\r\n[KNOB]\r\nVOL=37\r\n";
    WriteFileBytes(settings, stored);
    ::chmod(QFile::encodeName(settings).constData(), 0444);
    const struct stat before = StatOf(settings);
    MakeForm();
    programState().rememberSoundDelayMs(kHeadset, 200);
    access->saveSettings();
    EXPECT_EQ(Stored(state).soundDelayMs(kHeadset), 200);

    ::chmod(QFile::encodeName(settings).constData(), 0644);
    // The file is writable again, so an unwanted write would now succeed and be seen below. The
    // chmod itself does not disturb the comparison, as it leaves the modification time alone.
    programState().rememberSoundDelayMs(kHeadset, 250);
    access->saveState();
    EXPECT_EQ(Stored(state).soundDelayMs(kHeadset), 250);
    const struct stat after = StatOf(settings);
    EXPECT_EQ(ReadFileBytes(settings), stored);
    // A new inode would reveal a file that was replaced, a new modification time one that was
    // rewritten in place with the same bytes.
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(after.st_mtim.tv_sec, before.st_mtim.tv_sec);
    EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
}

// The settings keep the rectangle of a normal window only; the state is kept
// however the window is closed.
TEST_F(StateTest, AMinimisedWindowStillSavesItsStateAtClose) {
    TNamido1Form& f = MakeForm();
    f.setWindowState(Qt::WindowMinimized);
    programState().rememberSubtitleDelayMs(QStringLiteral("/videos/a.mkv"), kFile, -500);
    ASSERT_TRUE(access->closeQuery());
    EXPECT_FALSE(QFile::exists(settings));
    EXPECT_EQ(Stored(state).subtitleDelayMs(QStringLiteral("/videos/a.mkv"), kFile), -500);
}

TEST_F(StateTest, NothingIsWrittenFromAFolderOffAFixedDisk) {
    MakeForm();
    access->setFixedDisk(false);
    programState().rememberSoundDelayMs(kHeadset, 200);
    // Both ways to a save are tried, the explicit one and the one at close.
    access->saveSettings();
    ASSERT_TRUE(access->closeQuery());
    EXPECT_FALSE(QFile::exists(state));
    EXPECT_FALSE(QFile::exists(settings));
}

TEST_F(StateTest, ADamagedStateFileIsIgnoredWithoutAWordAndWrittenWhole) {
    // The JSON breaks off inside a key, so it cannot parse.
    WriteFileBytes(state, QByteArray("{\"format\": \"namido3-state\", \"version\": 1, \"resu"));
    // Created before the form, so that a box shown while the state loads is recorded too.
    ErrorBoxWatcher boxes;
    MakeForm();
    EXPECT_TRUE(programState().isEmpty());
    ASSERT_TRUE(access->closeQuery());
    EXPECT_TRUE(boxes.texts.isEmpty()) << boxes.texts.join('\n').toStdString();
    // The close writes a complete file even though the state is empty and the test changed nothing
    // in it.
    EXPECT_EQ(ReadFileBytes(state), SerializeProgramState(ProgramState()));
}

} // namespace
