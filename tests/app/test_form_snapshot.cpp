// Snapshots from the main window on real files: snap mode and its reopen, the
// snapshot windows at the frame's native size, outliving the medium, and
// saving them as bitmap files through the save dialog, failures included.

#include "FormFixture.h"

#include "colours.h"
#include "fixtures.h"
#include "media/engine/MediaEngine.h"
#include "media/output/VideoWindow.h"
#include "small_disk.h"
#include "tools/BmpFile.h"
#include "tools/SnapUnit.h"
#include "unicode/wsMemIni.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QWindow>
#include <QtEndian>
#include <gtest/gtest.h>

using namespace namido;
using media::GraphState;
using test::fixture;
using test::hasTheQuadrantColours;

namespace {

QList<TSnapForm1*> SnapForms() {
    QList<TSnapForm1*> forms;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* form = qobject_cast<TSnapForm1*>(widget); form && form->isVisible())
            forms.append(form);
    }
    return forms;
}

quint32 U32(const QByteArray& bytes, int offset) {
    return qFromLittleEndian<quint32>(bytes.constData() + offset);
}
quint16 U16(const QByteArray& bytes, int offset) {
    return qFromLittleEndian<quint16>(bytes.constData() + offset);
}

// Reads a saved snapshot as any viewer would: both headers, then the pixel
// (x, y) counted from the top, in a bottom-up 32-bit file.
struct SavedBitmap {
    QByteArray bytes;
    explicit SavedBitmap(const QString& path) {
        QFile file(path);
        if (file.open(QIODevice::ReadOnly))
            bytes = file.readAll();
    }
    int width() const { return int(U32(bytes, 18)); }
    int height() const { return int(U32(bytes, 22)); }
    QRgb pixel(int x, int y) const {
        const int offset = int(U32(bytes, 10)) + ((height() - 1 - y) * width() + x) * 4;
        const auto* p = reinterpret_cast<const uchar*>(bytes.constData()) + offset;
        return qRgba(p[2], p[1], p[0], p[3]);
    }
};

// Answers what a save through the menu bar opens, in the order it opens it:
// the save dialog gets `path` typed in and is accepted; a message box (the
// overwrite question, the error box) is recorded and answered with `answer`
// when it offers that button, otherwise closed. A save dialog whose question
// was answered No is then cancelled.
class SaveDialogDriver {
public:
    SaveDialogDriver(const QString& path, QMessageBox::StandardButton answer)
        : path_(path), answer_(answer) {
        timer_.setInterval(20);
        QObject::connect(&timer_, &QTimer::timeout, [this] { poll(); });
        timer_.start();
    }
    QStringList boxes; // "caption|text" of each message box
    int dialogs = 0;

private:
    void poll() {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (!widget->isVisible() || handled_.contains(widget))
                continue;
            if (auto* dialog = qobject_cast<QFileDialog*>(widget)) {
                handled_.append(widget);
                ++dialogs;
                dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText(path_);
                // Queued: accepting may open the overwrite question, which
                // must not run inside this timer's own call.
                QMetaObject::invokeMethod(
                    dialog, [dialog] { static_cast<QDialog*>(dialog)->accept(); },
                    Qt::QueuedConnection);
            } else if (auto* box = qobject_cast<QMessageBox*>(widget)) {
                handled_.append(widget);
                boxes.append(box->windowTitle() + QLatin1Char('|') + box->text());
                QAbstractButton* button = box->button(answer_);
                QMetaObject::invokeMethod(
                    box, [box, button] { button ? button->click() : box->accept(); },
                    Qt::QueuedConnection);
                auto* dialog = qobject_cast<QFileDialog*>(box->parentWidget());
                if (dialog && answer_ == QMessageBox::No)
                    QMetaObject::invokeMethod(dialog, &QDialog::reject, Qt::QueuedConnection);
            }
        }
    }
    QString path_;
    QMessageBox::StandardButton answer_;
    QList<QPointer<QWidget>> handled_;
    QTimer timer_;
};

class FormSnapshotTest : public FormFixture {
protected:
    // Opens a file in snap mode (set as a loaded setting would be) and waits
    // until it plays with its first frame kept.
    void OpenInSnapMode(const char* name) {
        form->ActionSM1->setChecked(true);
        Open(fixture(QString::fromUtf8(name)));
        ASSERT_TRUE(WaitForState(GraphState::Playing));
    }
    void WaitForFrame() {
        ASSERT_TRUE(QTest::qWaitFor([&] { return form->FilterGraph1->currentFrame().has_value(); },
                                    kBound));
    }
    // Takes a snapshot; the new window, or null when none appeared.
    TSnapForm1* Snap() {
        const QList<TSnapForm1*> before = SnapForms();
        form->ActionSnap1->trigger();
        for (TSnapForm1* snap : SnapForms()) {
            if (!before.contains(snap))
                return snap;
        }
        return nullptr;
    }
    // Saves through the menu bar and the save dialog, as a user does.
    void SaveThroughTheMenu(TSnapForm1* snap, SaveDialogDriver& driver) {
        const QRect item = snap->MainMenu1->actionGeometry(snap->FileSaveAs1);
        QTest::mouseClick(snap->MainMenu1, Qt::LeftButton, {}, item.center());
        EXPECT_TRUE(QTest::qWaitFor([&] { return driver.dialogs > 0; }, kBound));
        QTest::qWait(100); // boxes that follow the dialog
    }
    bool SnapSetting() const {
        return TMemIniFileW(access->settingsPath()).ReadBoolValue("SET", "SNAP", false);
    }
};

TEST_F(FormSnapshotTest, ASnapshotShowsTheFrameAtItsNativeSizeAndSavesAs32BitBitmap) {
    OpenInSnapMode("colours.mkv");
    WaitForFrame();
    TSnapForm1* snap = Snap();
    ASSERT_NE(snap, nullptr);
    EXPECT_EQ(snap->windowTitle(), "スナップショット");
    // Native size, not the 580x387 at which the main window shows it.
    EXPECT_EQ(snap->Image1->geometry(), QRect(0, snap->MainMenu1->height(), 720, 480));
    EXPECT_EQ(snap->size(), QSize(720, snap->MainMenu1->height() + 480));
    EXPECT_EQ(snap->minimumSize(), snap->maximumSize()) << "not resizable";
    EXPECT_TRUE(snap->Image1->isVisible());
    EXPECT_TRUE(hasTheQuadrantColours(snap->Picture()));
    // A window of its own, with its own taskbar entry: top level and not
    // transient for the main window.
    EXPECT_TRUE(snap->isWindow());
    EXPECT_EQ(snap->parentWidget(), nullptr);
    ASSERT_NE(snap->windowHandle(), nullptr);
    EXPECT_EQ(snap->windowHandle()->transientParent(), nullptr);
    EXPECT_EQ(snap->MainMenu1->actions(), QList<QAction*>{snap->FileSaveAs1});
    EXPECT_EQ(snap->FileSaveAs1->text(), "名前を付けて保存(&A)...");

    // Typed without an extension: the dialog adds ".bmp".
    SaveDialogDriver driver(temp.filePath("shot"), QMessageBox::Yes);
    SaveThroughTheMenu(snap, driver);
    EXPECT_EQ(driver.boxes, QStringList());
    const SavedBitmap saved(temp.filePath("shot.bmp"));
    ASSERT_EQ(saved.bytes.size(), 54 + 720 * 480 * 4);
    EXPECT_EQ(saved.bytes.left(2), "BM");
    EXPECT_EQ(U32(saved.bytes, 14), 40u) << "BITMAPINFOHEADER";
    EXPECT_EQ(saved.width(), 720);
    EXPECT_EQ(saved.height(), 480) << "positive: bottom-up";
    EXPECT_EQ(U16(saved.bytes, 28), 32) << "bits per pixel";
    EXPECT_TRUE(hasTheQuadrantColours(saved));
    EXPECT_EQ(qAlpha(saved.pixel(0, 0)), 255)
        << "the unused byte: opaque, whatever the decoder wrote";
    // Every pixel as the window holds it.
    EXPECT_EQ(saved.bytes, BmpFileBytes(snap->Picture()));
    QImage read(temp.filePath("shot.bmp"));
    EXPECT_EQ(read.convertToFormat(QImage::Format_RGB32), snap->Picture());
}

TEST_F(FormSnapshotTest, SnapModeOffTakesNothingUntilSwitchingReopensTheFile) {
    Open(fixture("colours.mkv"));
    ASSERT_TRUE(WaitForState(GraphState::Playing));
    EXPECT_EQ(Snap(), nullptr);
    EXPECT_FALSE(form->FilterGraph1->currentFrame().has_value());

    form->ActionSM1->trigger();
    EXPECT_TRUE(form->ActionSM1->isChecked());
    EXPECT_TRUE(SnapSetting()) << "saved at once";
    EXPECT_EQ(access->pendingFiles(), QStringList{fixture("colours.mkv")});
    EXPECT_EQ(Snap(), nullptr) << "not before the file has been opened again";

    // The queue's next tick opens it again, in snap mode, from the start.
    form->OpenTimer1->start();
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return form->FilterGraph1->isFrameGrabberAttached(); }, kBound));
    form->OpenTimer1->stop();
    ASSERT_TRUE(WaitForState(GraphState::Playing));
    EXPECT_LT(form->FilterGraph1->currentPosition(), 10'000'000) << "from the beginning";
    WaitForFrame();
    EXPECT_NE(Snap(), nullptr);

    // And off again: the grabber leaves with the next open.
    form->ActionSM1->trigger();
    EXPECT_FALSE(SnapSetting());
    access->openTimerTick();
    EXPECT_FALSE(form->FilterGraph1->isFrameGrabberAttached());
    EXPECT_EQ(Snap(), nullptr);
}

TEST_F(FormSnapshotTest, SwitchingWithNothingToReopenOnlySavesTheSetting) {
    form->ActionSM1->trigger();
    EXPECT_TRUE(SnapSetting());
    EXPECT_EQ(access->pendingFiles(), QStringList());

    // The current file has gone meanwhile: nothing is reopened either.
    QFile::copy(fixture("colours.mkv"), temp.filePath("gone.mkv"));
    Open(temp.filePath("gone.mkv"));
    ASSERT_TRUE(WaitForState(GraphState::Playing));
    ASSERT_TRUE(QFile::remove(temp.filePath("gone.mkv")));
    form->ActionSM1->trigger();
    EXPECT_FALSE(SnapSetting());
    EXPECT_EQ(access->pendingFiles(), QStringList());
}

TEST_F(FormSnapshotTest, TwoSnapshotsGiveTwoWindowsThatOutliveTheMedium) {
    OpenInSnapMode("colours.mkv");
    WaitForFrame();
    QPointer<TSnapForm1> first = Snap();
    QPointer<TSnapForm1> second = Snap();
    ASSERT_TRUE(first && second);
    EXPECT_NE(first, second);
    EXPECT_EQ(SnapForms().size(), 2);

    form->close(); // closes the medium only
    ASSERT_FALSE(form->FilterGraph1->isActive());
    QTest::qWait(50);
    ASSERT_TRUE(first && second);
    EXPECT_TRUE(first->isVisible() && second->isVisible());
    EXPECT_EQ(Snap(), nullptr) << "nothing open, nothing taken";
    for (TSnapForm1* snap : {first.data(), second.data()}) {
        EXPECT_EQ(snap->Picture().size(), QSize(720, 480));
        EXPECT_TRUE(hasTheQuadrantColours(snap->Picture()));
    }
    first->FileSaveAs1Accept(temp.filePath("first.bmp"));
    second->FileSaveAs1Accept(temp.filePath("second.bmp"));
    EXPECT_EQ(SavedBitmap(temp.filePath("first.bmp")).bytes, BmpFileBytes(first->Picture()));
    EXPECT_EQ(SavedBitmap(temp.filePath("second.bmp")).bytes, BmpFileBytes(second->Picture()));

    // A closed snapshot window frees itself; the main window takes the others along.
    first->close();
    EXPECT_TRUE(QTest::qWaitFor([&] { return first.isNull(); }, kBound));
    form.reset();
    EXPECT_TRUE(second.isNull());
}

TEST_F(FormSnapshotTest, OpenSnapshotWindowsDoNotKeepTheProgramRunning) {
    OpenInSnapMode("colours.mkv");
    WaitForFrame();
    QPointer<TSnapForm1> snap = Snap();
    ASSERT_TRUE(snap);
    // The program's own event loop, as main() runs it: closing the main window
    // (a first close only closes the medium) must end it.
    QTimer::singleShot(0, form.get(), [this] {
        form->close();
        form->close();
    });
    QTimer stillRunning;
    stillRunning.setSingleShot(true);
    QObject::connect(&stillRunning, &QTimer::timeout, [] { QCoreApplication::exit(1); });
    stillRunning.start(kBound);
    EXPECT_EQ(QApplication::exec(), 0) << "the program went on running";
    EXPECT_FALSE(form->isVisible());
    EXPECT_TRUE(QTest::qWaitFor([&] { return snap.isNull(); }, kBound)) << "closed as it ends";
}

TEST_F(FormSnapshotTest, AnAudioFileGivesNothing) {
    OpenInSnapMode("tone.wav");
    EXPECT_TRUE(form->FilterGraph1->isFrameGrabberAttached());
    EXPECT_EQ(Snap(), nullptr);
    EXPECT_EQ(SnapForms().size(), 0);
}

TEST_F(FormSnapshotTest, AFailedSaveShowsTheErrorBoxAndKeepsTheWindow) {
    OpenInSnapMode("colours.mkv");
    WaitForFrame();
    QPointer<TSnapForm1> snap = Snap();
    ASSERT_TRUE(snap);
    const QImage picture = snap->Picture();
    QFile blocker(temp.filePath("file"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly)); // a file where a folder should be
    blocker.close();
    test::SmallDisk disk(16);

    struct Case {
        QString path;
        QString message; // how the error box's text begins
    };
    QList<Case> cases = {
        {temp.filePath("file/shot.bmp"),
         "ナミド3|ファイル \"" + temp.filePath("file/shot.bmp") + "\" を作成できません。"},
    };
    // A full disk (where the test may mount one): the file is created, the write fails.
    if (disk.isMounted())
        cases.append({disk.filePath("shot.bmp"), "ナミド3|ストリームの書き込みエラー"});
    for (const Case& c : cases) {
        SaveDialogDriver driver(c.path, QMessageBox::Yes);
        SaveThroughTheMenu(snap, driver);
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return !driver.boxes.isEmpty() && driver.boxes.last().startsWith("ナミド3|"); },
            kBound))
            << driver.boxes.join(" / ").toStdString();
        EXPECT_TRUE(driver.boxes.last().startsWith(c.message)) << driver.boxes.last().toStdString();
        ASSERT_TRUE(snap);
        EXPECT_TRUE(snap->isVisible());
        EXPECT_EQ(snap->Picture(), picture);
    }
}

// A save that fails over an existing bitmap (the disk is full) leaves that
// bitmap as it was, and no half-written file beside it.
TEST_F(FormSnapshotTest, AFailedSaveOverABitmapKeepsIt) {
    test::SmallDisk disk(16);
    if (!disk.isMounted())
        GTEST_SKIP() << "no right to mount a tmpfs";
    OpenInSnapMode("colours.mkv");
    WaitForFrame();
    QPointer<TSnapForm1> snap = Snap();
    ASSERT_TRUE(snap);
    const QString path = disk.filePath("old.bmp");
    QImage oldPicture(40, 30, QImage::Format_RGB32);
    oldPicture.fill(qRgb(10, 200, 30));
    const QByteArray oldBytes = BmpFileBytes(oldPicture);
    {
        QFile old(path);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        ASSERT_EQ(old.write(oldBytes), oldBytes.size());
    }
    SaveDialogDriver driver(path, QMessageBox::Yes);
    SaveThroughTheMenu(snap, driver);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return !driver.boxes.isEmpty() && driver.boxes.last().startsWith("ナミド3|"); },
        kBound))
        << driver.boxes.join(" / ").toStdString();
    EXPECT_TRUE(driver.boxes.last().startsWith("ナミド3|ストリームの書き込みエラー"))
        << driver.boxes.last().toStdString();
    EXPECT_EQ(SavedBitmap(path).bytes, oldBytes);
    EXPECT_EQ(QDir(QFileInfo(path).path()).entryList(QDir::Files | QDir::Hidden),
              QStringList{"old.bmp"});
    ASSERT_TRUE(snap);
    EXPECT_TRUE(snap->isVisible());
}

// The native size on the third line of the time display comes from the
// stream, with the frame grabber in the video path as without it; a sound
// file has none.
TEST_F(FormSnapshotTest, TheTimeDisplayShowsTheNativeSizeInEveryMode) {
    struct Case {
        bool snapMode;
        const char* file;
        const char* lastLines;
    };
    const Case cases[] = {
        {false, "clip.mpg", "\r\nclip.mpg\r\n352x288"},
        {true, "clip.mpg", "\r\nclip.mpg\r\n352x288"},
        {true, "colours.mkv", "\r\ncolours.mkv\r\n720x480"},
        {true, "tone.wav", "\r\ntone.wav\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.file) + (c.snapMode ? " in snap mode" : ""));
        form->ActionSM1->setChecked(c.snapMode);
        Open(fixture(QString::fromUtf8(c.file)));
        ASSERT_TRUE(WaitForState(GraphState::Playing));
        EXPECT_EQ(form->FilterGraph1->isFrameGrabberAttached(), c.snapMode);
        const auto shown = [&] { return access->timeDisplay().endsWith(c.lastLines); };
        EXPECT_TRUE(QTest::qWaitFor(shown, kBound)) << access->timeDisplay().toStdString();
    }
}

TEST_F(FormSnapshotTest, SavingOverAFileAsksFirst) {
    OpenInSnapMode("colours.mkv");
    WaitForFrame();
    TSnapForm1* snap = Snap();
    ASSERT_NE(snap, nullptr);
    const QString path = temp.filePath("old.BMP");
    QFile old(path);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("keep me");
    old.close();

    {
        SaveDialogDriver no(path, QMessageBox::No);
        SaveThroughTheMenu(snap, no);
        EXPECT_EQ(no.boxes.size(), 1) << "the overwrite question";
        ASSERT_TRUE(old.open(QIODevice::ReadOnly));
        EXPECT_EQ(old.readAll(), "keep me");
        old.close();
    }
    SaveDialogDriver yes(path, QMessageBox::Yes);
    SaveThroughTheMenu(snap, yes);
    EXPECT_EQ(yes.boxes.size(), 1);
    EXPECT_EQ(SavedBitmap(path).bytes, BmpFileBytes(snap->Picture()));
}

// The save dialog proposes the medium's name and the time of the frame, in
// the medium's folder.
TEST_F(FormSnapshotTest, TheSaveDialogProposesTheMediumsNameAndTimeInItsFolder) {
    OpenInSnapMode("colours.mkv");
    WaitForFrame();
    TSnapForm1* snap = Snap();
    ASSERT_NE(snap, nullptr);
    QString folder;
    QString name;
    WhileModal<QFileDialog>(
        [&](QFileDialog* dialog) {
            folder = dialog->directory().absolutePath();
            name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->text();
        },
        [&] { snap->FileSaveAs1->trigger(); });
    EXPECT_EQ(folder, test::fixturesDir());
    EXPECT_TRUE(
        QRegularExpression(QStringLiteral("^colours 0-00-0[0-2]\\.bmp$")).match(name).hasMatch())
        << name.toStdString();
}

TEST_F(FormSnapshotTest, CtrlCTakesASnapshot) {
    OpenInSnapMode("colours.mkv");
    WaitForFrame();
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    QTest::keyClick(form->VideoWindow, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(SnapForms().size(), 1);
}

} // namespace
