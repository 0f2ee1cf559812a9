// The shell commands of the main window: the association with its warning and
// two confirmations, and the folder of the current medium. The window runs in
// a private home, on a session bus of the test's own where a stand-in file
// manager may answer.

#include "FormFixture.h"

#include "DesktopToolsSupport.h"
#include "PeerSupport.h"
#include "PrivateBus.h"
#include "fixtures.h"
#include "platform/FileAssociation.h"
#include "unicode/NativePaths.h"
#include "unicode/wsFileOp.h"

#include <QAction>
#include <QDBusConnection>
#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTest>
#include <QUrl>
#include <gtest/gtest.h>

#include <deque>
#include <memory>
#include <vector>

using namespace namido;

namespace {

// What a message box showed.
struct Box {
    QString title;
    QString text;
    QMessageBox::Icon icon;
    QStringList buttons;
    QString defaultButton;
    QString escapeButton;
};

// Answers each message box that shows up with the next key of `keys`, and
// keeps what every box showed.
class BoxAnswers {
public:
    explicit BoxAnswers(std::deque<Qt::Key> keys) : m_keys(std::move(keys)) {
        m_timer.setInterval(20);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { answer(); });
        m_timer.start();
    }
    std::vector<Box> boxes;

private:
    void answer() {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            auto* box = qobject_cast<QMessageBox*>(widget);
            if (!box || !box->isVisible() || box->property("answered").toBool())
                continue;
            Box seen{box->windowTitle(), box->text(), box->icon(), {}, {}, {}};
            for (QAbstractButton* button : box->buttons())
                seen.buttons << button->text();
            if (box->defaultButton())
                seen.defaultButton = box->defaultButton()->text();
            if (box->escapeButton())
                seen.escapeButton = box->escapeButton()->text();
            boxes.push_back(seen);
            box->setProperty("answered", true);
            const Qt::Key key = m_keys.empty() ? Qt::Key_Escape : m_keys.front();
            if (!m_keys.empty())
                m_keys.pop_front();
            QTest::keyClick(box, key);
        }
    }

    std::deque<Qt::Key> m_keys;
    QTimer m_timer;
};

// The session bus of this test program, in place before the first window
// asks for the session bus.
class PrivateSessionBus : public ::testing::Environment {
public:
    void SetUp() override {
        bus = std::make_unique<test::PrivateBus>();
        if (!bus->address().isEmpty())
            qputenv("DBUS_SESSION_BUS_ADDRESS", bus->address().toUtf8());
    }
    void TearDown() override { bus.reset(); }
    std::unique_ptr<test::PrivateBus> bus;
};

PrivateSessionBus* const gSession =
    static_cast<PrivateSessionBus*>(::testing::AddGlobalTestEnvironment(new PrivateSessionBus));

class ShellCommandsTest : public FormFixture {
protected:
    void SetUp() override {
        FormFixture::SetUp();
        access->setProgramPath(test::binaryDir() + QStringLiteral("/src/app/namido3"));
    }

    // Runs the command as a click on its menu entry would: through the
    // application's event delivery, where an escaping error reaches the error box.
    void Run(QAction* command) {
        // Set before the command runs, as an error leaves it by an exception;
        // the wait looks again only once the whole event, dialogs and error
        // box included, has been handled.
        bool ran = false;
        QMetaObject::invokeMethod(
            form.get(),
            [&] {
                ran = true;
                command->trigger();
            },
            Qt::QueuedConnection);
        ASSERT_TRUE(QTest::qWaitFor([&] { return ran; }, kBound));
    }

    test::PrivateHome home;
};

const QString kWarningText = QStringLiteral("この操作を取り消すことは出来ません。\n"
                                            "決して他人のパソコンでやってはいけません。");
const QString kFirstConfirmation = QStringLiteral("以下のファイルに関連づけを行います。\n"
                                                  ".asf .wmv .mpeg .avi\n"
                                                  "その他のファイルは自分でやってください。");
const QString kSecondConfirmation =
    QStringLiteral("本当に関連づけていいですか？\n自分の責任でやりますか？");

void ExpectWarning(const Box& box) {
    EXPECT_EQ(box.title, QStringLiteral("警告"));
    EXPECT_EQ(box.text, kWarningText);
    EXPECT_EQ(box.icon, QMessageBox::Warning);
    EXPECT_EQ(box.buttons, QStringList{QStringLiteral("OK")});
}

void ExpectConfirmation(const Box& box, const QString& text) {
    EXPECT_EQ(box.title, QStringLiteral("確認"));
    EXPECT_EQ(box.text, text);
    EXPECT_EQ(box.icon, QMessageBox::Question);
    EXPECT_EQ(box.buttons.size(), 2);
    EXPECT_TRUE(box.buttons.contains(QStringLiteral("はい(&Y)")));
    EXPECT_TRUE(box.buttons.contains(QStringLiteral("キャンセル")));
    EXPECT_EQ(box.defaultButton, QStringLiteral("はい(&Y)"));
    EXPECT_EQ(box.escapeButton, QStringLiteral("キャンセル"));
}

struct CancelCase {
    const char* what;
    std::deque<Qt::Key> keys;
    size_t boxesShown;
};

class CancelledAssociation : public ShellCommandsTest,
                             public ::testing::WithParamInterface<CancelCase> {};

TEST_P(CancelledAssociation, WritesNothingAfterTheWarning) {
    BoxAnswers answers(GetParam().keys);
    Run(form->ActionRelate1);

    ASSERT_EQ(answers.boxes.size(), GetParam().boxesShown);
    ExpectWarning(answers.boxes[0]);
    ExpectConfirmation(answers.boxes[1], kFirstConfirmation);
    if (answers.boxes.size() > 2)
        ExpectConfirmation(answers.boxes[2], kSecondConfirmation);
    EXPECT_FALSE(QFile::exists(UserDesktopEntryPath()));
    EXPECT_FALSE(QFile::exists(MimeAppsListPath()));
}

INSTANTIATE_TEST_SUITE_P(
    ShellCommands, CancelledAssociation,
    ::testing::Values(
        CancelCase{"Esc at the first confirmation", {Qt::Key_Return, Qt::Key_Escape}, 2},
        CancelCase{"Esc at the second", {Qt::Key_Return, Qt::Key_Return, Qt::Key_Escape}, 3},
        CancelCase{"Esc on the warning still asks", {Qt::Key_Escape, Qt::Key_Escape}, 2}));

TEST_F(ShellCommandsTest, YesTwiceMakesThisProgramTheDefault) {
    BoxAnswers answers({Qt::Key_Return, Qt::Key_Return, Qt::Key_Return});
    Run(form->ActionRelate1);

    ASSERT_EQ(answers.boxes.size(), 3u) << "no error box";
    QFile entry(UserDesktopEntryPath());
    ASSERT_TRUE(entry.open(QIODevice::ReadOnly));
    EXPECT_TRUE(entry.readAll().contains("\nExec=" + QFile::encodeName(test::binaryDir()) +
                                         "/src/app/namido3 %F\n"));
    QFile list(MimeAppsListPath());
    ASSERT_TRUE(list.open(QIODevice::ReadOnly));
    EXPECT_TRUE(list.readAll().contains("\nvideo/x-msvideo=namido3.desktop;\n"));
}

TEST_F(ShellCommandsTest, AFailingWriteShowsWhatCouldNotBeSet) {
    // The configuration folder is really a file.
    ASSERT_TRUE(QDir(home.configHome()).removeRecursively());
    QFile blocker(home.configHome());
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();

    BoxAnswers answers({Qt::Key_Return, Qt::Key_Return, Qt::Key_Return, Qt::Key_Return});
    Run(form->ActionRelate1);

    ASSERT_TRUE(QTest::qWaitFor([&] { return answers.boxes.size() == 4; }, kBound));
    EXPECT_EQ(answers.boxes[3].title, QStringLiteral("ナミド3"));
    EXPECT_EQ(answers.boxes[3].text,
              QStringLiteral("'%1/mimeapps.list' の設定に失敗しました").arg(home.configHome()));
    EXPECT_EQ(answers.boxes[3].icon, QMessageBox::Critical);
    EXPECT_TRUE(QFile::exists(UserDesktopEntryPath())) << "what was written before stays";
}

class FolderCommandTest : public ShellCommandsTest {
protected:
    void SetUp() override {
        if (gSession->bus->address().isEmpty())
            GTEST_SKIP() << gSession->bus->whyNot().toStdString();
        ShellCommandsTest::SetUp();
        folder = home.path(QStringLiteral("動画 フォルダ"));
        file = folder + QStringLiteral("/クリップ #1.mp4");
        ASSERT_TRUE(QDir().mkpath(folder));
        ASSERT_TRUE(QFile::copy(test::fixture("clip.mp4"), file));
    }
    void offerFileManager() { ASSERT_TRUE(fileManager.offerOn(*gSession->bus)); }

    void OpenFile() {
        Open(file);
        ASSERT_EQ(access->currentFile(), file);
    }

    QString folder;
    QString file;
    test::FakeFileManager fileManager;
};

TEST_F(FolderCommandTest, TheFileManagerShowsTheCurrentFile) {
    offerFileManager();
    OpenFile();

    Run(form->ActionParent1);

    ASSERT_TRUE(QTest::qWaitFor([&] { return !fileManager.shown.isEmpty(); }, kBound));
    EXPECT_EQ(fileManager.shown,
              QStringList{QString::fromLatin1(QUrl::fromLocalFile(file).toEncoded())});
}

// File names are bytes: a clip in a Latin-1 folder gets its stream lines, and
// the file manager is asked for the URL of those very bytes.
TEST_F(FolderCommandTest, ANameThatIsNotUtf8KeepsItsBytesForStreamLinesAndTheFileManager) {
    offerFileManager();
    const QString music = home.path(QStringLiteral("Music")); // not UTF-8 below it
    const QByteArray native = NativeFromPath(music) + "/Vid\xE9os/\xE9t\xE9 #1.mp4";
    ASSERT_TRUE(QDir().mkpath(music));
    const test::NativeCopy copy(QStringLiteral("clip.mp4"), native);
    ASSERT_TRUE(copy.isValid());
    const QString latin1 = PathFromNative(native);
    Open(latin1);
    ASSERT_EQ(access->currentFile(), latin1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !access->mediaTypeInfo().isEmpty(); }, kBound));
    EXPECT_EQ(access->mediaTypeInfo(),
              QStringLiteral("Video:UnKnown : H264 320X240, 24 bits\r\n"
                             "Audio:UnKnown :Unknown, 44100 Hz, 0 Bits, 2 Ch"));

    Run(form->ActionParent1);

    ASSERT_TRUE(QTest::qWaitFor([&] { return !fileManager.shown.isEmpty(); }, kBound));
    EXPECT_EQ(fileManager.shown,
              QStringList{QString::fromLatin1(QUrl::fromLocalFile(music).toEncoded() +
                                              "/Vid%E9os/%E9t%E9%20%231.mp4")});
}

TEST_F(FolderCommandTest, WithNothingOpenNothingHappens) {
    offerFileManager();

    Run(form->ActionParent1);

    QTest::qWait(1000); // time for a call that must not come
    EXPECT_TRUE(fileManager.shown.isEmpty());
}

} // namespace
