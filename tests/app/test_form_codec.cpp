// Codec information in the main window, on real clips: the time display's
// tooltip with one line per stream, and the codec window listing the elements
// that play the clip, with property pages that edit the live elements.

#include "FormFixture.h"

#include "fixtures.h"
#include "media/engine/MediaEngine.h"
#include "tools/DSDecUnit.h"
#include "tools/FilterPropertyPage.h"

#include <QAction>
#include <QApplication>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QListWidget>
#include <QPointer>
#include <QTest>
#include <QThreadPool>
#include <QTimer>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

using namespace namido;
using media::GraphState;
using test::fixture;

namespace {

// Runs the main window on real clips and compares what it tells about the streams with what the
// engine reports. Stream information reaches the user in two ways: text lines that arrive some
// time after playback starts and end the tooltip, and the codec window, whose list and property
// pages come from the filters of the running graph. Tests therefore wait for Playing, and for the
// stream lines where they need them, before they compare. Modal windows are examined from
// callbacks, since the trigger that opens one does not return until it closes. Closing the medium
// or opening another must clear both.
class FormCodecTest : public FormFixture {
protected:
    // Asks the engine for its filters anew on each call, so the value is the element's present one
    // and not what a page displayed. A missing filter or property records a failure before 0 is
    // returned; without it, a comparison with 0.0 would pass for an element that is not there.
    double LiveProperty(const QString& filterName, const QString& property) {
        for (const media::GraphFilter& filter : form->FilterGraph1->filters()) {
            if (filter.name() != filterName)
                continue;
            for (const media::FilterProperty& p : filter.properties()) {
                if (p.name == property)
                    return p.value.toDouble();
            }
        }
        ADD_FAILURE() << "no " << property.toStdString() << " on " << filterName.toStdString();
        return 0;
    }
};

// Copies the texts in row order, so that they can still be compared once the window and its list
// are gone.
QStringList Lines(const QListWidget* list) {
    QStringList lines;
    for (int i = 0; i < list->count(); ++i)
        lines << list->item(i)->text();
    return lines;
}

TEST_F(FormCodecTest, TheTooltipEndsWithOneLinePerStream) {
    const QString clip = fixture("clip.mp4");
    Open(clip);
    ASSERT_TRUE(WaitForState(GraphState::Playing));
    // Playing does not mean that the stream lines are there, so the tooltip is compared only after
    // they have come.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !access->mediaTypeInfo().isEmpty(); }, kBound));
    // The stream lines are separated by \r\n with none after the last. Nothing is put between the
    // content information and the first stream line, so a line break there has to come from the
    // content information itself.
    EXPECT_EQ(access->hint(), clip + "\r\n" + access->contentInfo() +
                                  "Video:UnKnown : H264 320X240, 24 bits\r\n"
                                  "Audio:UnKnown :Unknown, 44100 Hz, 0 Bits, 2 Ch");
}

TEST_F(FormCodecTest, TheTooltipFollowsTheContentInformation) {
    const QString tagged = fixture("tagged.ogg");
    Open(tagged);
    ASSERT_TRUE(WaitForState(GraphState::Playing));
    // Unlike the stream lines, the tags are expected without a wait as soon as the file plays.
    ASSERT_FALSE(access->contentInfo().isEmpty());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !access->mediaTypeInfo().isEmpty(); }, kBound));
    EXPECT_EQ(access->hint(), tagged + "\r\n" + access->contentInfo() +
                                  "Audio:UnKnown :Unknown, 44100 Hz, 0 Bits, 2 Ch");
}

TEST_F(FormCodecTest, AClosedMediumLeavesNoStreamLinesAndNoCommand) {
    EXPECT_FALSE(form->ActionInfo1->isEnabled());
    Open(fixture("tone.wav"));
    ASSERT_TRUE(WaitForState(GraphState::Playing));
    EXPECT_TRUE(form->ActionInfo1->isEnabled());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !access->mediaTypeInfo().isEmpty(); }, kBound));
    // The leading \r\n in the expected ending proves that the audio line starts a line of its own,
    // and the match at the end that nothing follows it.
    EXPECT_TRUE(access->hint().endsWith("\r\nAudio:PCM:PCM, 44100 Hz, 16 Bits, 2 Ch"));
    access->closeMedia();
    // No wait here: closing must clear the command, the tooltip and the stream lines before it
    // returns.
    EXPECT_FALSE(form->ActionInfo1->isEnabled());
    EXPECT_EQ(access->hint(), QString());
    EXPECT_EQ(access->mediaTypeInfo(), QString());
}

// The inspection runs in the background after the first picture; its answer
// for a file closed meanwhile is dropped.
TEST_F(FormCodecTest, StreamLinesOfAClosedFileNeverArrive) {
    Open(fixture("clip.mp4"));
    access->closeMedia();
    // First the background work ends, then any answer it posted to this thread is delivered.
    // Without both steps the checks below could pass merely because the answer was still on its
    // way.
    ASSERT_TRUE(QThreadPool::globalInstance()->waitForDone(kBound));
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(access->mediaTypeInfo(), QString());
    EXPECT_EQ(access->hint(), QString());
}

// A DVD reads no tags: its tooltip shows none of the file open before it.
TEST_F(FormCodecTest, ADvdAfterATaggedFileShowsNoTags) {
    Open(fixture("tagged.ogg"));
    ASSERT_TRUE(WaitForState(GraphState::Playing));
    ASSERT_TRUE(access->contentInfo().contains(QStringLiteral("作者:")));
    access->closeMedia();
    EXPECT_EQ(access->contentInfo(), QString());

    // The second round opens the disc straight over the tagged file, with no close between, so
    // opening alone has to drop the tags.
    Open(fixture("tagged.ogg"));
    ASSERT_TRUE(WaitForState(GraphState::Playing));
    const QString ifo = fixture("dvd/VIDEO_TS/VIDEO_TS.IFO");
    Open(ifo);
    ASSERT_EQ(form->FilterGraph1->mode(), media::GraphMode::Dvd);
    EXPECT_EQ(access->hint(), ifo + "\r\n");
}

TEST_F(FormCodecTest, TheCodecWindowListsTheElementsPlayingTheClip) {
    Open(fixture("clip.mp4"));
    ASSERT_TRUE(WaitForState(GraphState::Playing));
    // Turns null when the window is destroyed, which lets the test see its release without
    // touching a dead pointer.
    QPointer<TDSDecForm> shown;
    QStringList lines;
    const bool ran = WhileModal<TDSDecForm>(
        [&](TDSDecForm* codec) {
            shown = codec;
            EXPECT_EQ(codec->windowTitle(), QString("コーデックの情報"));
            lines = Lines(codec->ListBox1);
        },
        [&] { form->ActionInfo1->trigger(); });
    ASSERT_TRUE(ran);
    // Same names in the same order as the engine gives them, not just the same set.
    EXPECT_EQ(lines, form->FilterGraph1->filterNames());
    EXPECT_TRUE(lines.contains("File Source"));
    EXPECT_TRUE(lines.contains("QuickTime demuxer"));
    EXPECT_TRUE(lines.filter("H.264").size() >= 2) << lines.join(" | ").toStdString();
    // The window is released once it has closed.
    EXPECT_TRUE(QTest::qWaitFor([&] { return shown.isNull(); }, kBound));
    EXPECT_EQ(form->FilterGraph1->state(), GraphState::Playing);
}

// Another file opened behind the codec window (a second copy handed it over
// and the queue, which runs on meanwhile, opened it): the window and the
// property page open on it close with the graph they showed, and the new file
// plays.
TEST_F(FormCodecTest, TheCodecWindowClosesWhenAnotherFileOpensBehindIt) {
    Open(fixture("clip.mp4"));
    ASSERT_TRUE(WaitForState(GraphState::Playing));
    QPointer<TDSDecForm> window;
    QPointer<FilterPropertyPage> page;
    const bool ran = WhileModal<TDSDecForm>(
        [&](TDSDecForm* codec) {
            window = codec;
            // Emitting the double-click signal by hand selects nothing, so the row is made current
            // first, as a real click would do.
            codec->ListBox1->setCurrentRow(0);
            WhileModal<FilterPropertyPage>(
                [&](FilterPropertyPage* shown) {
                    page = shown;
                    // The file is handed over as by a second copy, then the queue's tick is run by
                    // hand, so the opening happens here, while both windows are still up.
                    access->copyData(fixture("clip.mkv"));
                    access->openTimerTick();
                    // Either outcome passes, destroyed or merely hidden; whether the objects are
                    // really gone is checked after the modal calls have returned.
                    EXPECT_FALSE(page && page->isVisible());
                    EXPECT_FALSE(window && window->isVisible());
                },
                [&] { emit codec->ListBox1->itemDoubleClicked(codec->ListBox1->item(0)); });
        },
        [&] { form->ActionInfo1->trigger(); });
    ASSERT_TRUE(ran);
    // The page must be gone by now, while the codec window may be released a little later and is
    // waited for.
    EXPECT_FALSE(page);
    EXPECT_TRUE(QTest::qWaitFor([&] { return window.isNull(); }, kBound));
    EXPECT_EQ(access->currentFile(), fixture("clip.mkv"));
    EXPECT_TRUE(WaitForState(GraphState::Playing));
}

TEST_F(FormCodecTest, ADvdIsListedAndHasNoStreamLines) {
    Open(fixture("clip.mp4"));
    ASSERT_TRUE(WaitForState(GraphState::Playing));
    // The clip's lines must have arrived first, or their absence after the disc opens would prove
    // nothing.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !access->mediaTypeInfo().isEmpty(); }, kBound));
    const QString ifo = fixture("dvd/VIDEO_TS/VIDEO_TS.IFO");
    Open(ifo);
    ASSERT_EQ(form->FilterGraph1->mode(), media::GraphMode::Dvd);
    EXPECT_TRUE(form->ActionInfo1->isEnabled());
    EXPECT_EQ(access->mediaTypeInfo(), QString());
    EXPECT_EQ(access->hint(), ifo + "\r\n" + access->contentInfo());
    QStringList lines;
    const bool ran =
        WhileModal<TDSDecForm>([&](TDSDecForm* codec) { lines = Lines(codec->ListBox1); },
                               [&] { form->ActionInfo1->trigger(); });
    ASSERT_TRUE(ran);
    EXPECT_EQ(lines, form->FilterGraph1->filterNames());
    EXPECT_TRUE(lines.contains("rsndvdbin")) << lines.join(" | ").toStdString();
}

TEST_F(FormCodecTest, APropertyPageEditsTheLiveElement) {
    Open(fixture("clip.mp4"));
    ASSERT_TRUE(WaitForState(GraphState::Playing));
    const QString balance = "Video balance";
    // Fixes the starting value, so that the 0.5 read at the end can only come from the edit.
    ASSERT_DOUBLE_EQ(LiveProperty(balance, "brightness"), 0.0);
    QString caption;
    const bool ran = WhileModal<TDSDecForm>(
        [&](TDSDecForm* codec) {
            const auto items = codec->ListBox1->findItems(balance, Qt::MatchExactly);
            // A failed ASSERT in this callback leaves only the callback, not the test; the caption
            // then stays empty and the comparison below fails too.
            ASSERT_EQ(items.size(), 1);
            codec->ListBox1->setCurrentItem(items.first());
            WhileModal<FilterPropertyPage>(
                [&](FilterPropertyPage* page) {
                    caption = page->windowTitle();
                    auto* box = qobject_cast<QDoubleSpinBox*>(page->field("brightness"));
                    ASSERT_NE(box, nullptr);
                    // Setting the value is the whole edit: no button is pressed to apply it.
                    box->setValue(0.5);
                },
                [&] { emit codec->ListBox1->itemDoubleClicked(items.first()); });
        },
        [&] { form->ActionInfo1->trigger(); });
    ASSERT_TRUE(ran);
    EXPECT_EQ(caption, balance);
    // Read from the engine after both windows have closed, so the edit has to outlast them.
    EXPECT_DOUBLE_EQ(LiveProperty(balance, "brightness"), 0.5);
}

TEST_F(FormCodecTest, APropertyOnlySetBeforeTheStartIsShownAsText) {
    // A string is shown as it is, not quoted as GStreamer writes it.
    const QString clip = fixture("with space.mp4");
    Open(clip);
    ASSERT_TRUE(WaitForState(GraphState::Playing));
    const QList<media::GraphFilter> filters = form->FilterGraph1->filters();
    const auto found = std::find_if(filters.begin(), filters.end(), [](const auto& filter) {
        return filter.name() == "File Source";
    });
    ASSERT_NE(found, filters.end());
    const media::GraphFilter& source = *found;
    FilterPropertyPage page(source, form.get());
    EXPECT_EQ(page.windowTitle(), QString("File Source"));
    auto* location = qobject_cast<QLabel*>(page.field("location"));
    ASSERT_NE(location, nullptr);
    // The blank in the file name matters: GStreamer's text form of such a string has quotes around
    // it, so a page using that form would differ from the plain path.
    EXPECT_EQ(location->text(), clip);
    // The element itself refuses the change while it plays, which is why the page offers text here
    // and no editor.
    EXPECT_FALSE(source.setProperty("location", "/elsewhere.mp4"));
    // Writable while playing: an editor, not text.
    ASSERT_NE(page.field("blocksize"), nullptr);
    EXPECT_EQ(qobject_cast<QLabel*>(page.field("blocksize")), nullptr);
}

TEST_F(FormCodecTest, EveryElementOfAPlayingClipHasAPageThatFitsTheScreen) {
    Open(fixture("clip.mkv"));
    ASSERT_TRUE(WaitForState(GraphState::Playing));
    const QList<media::GraphFilter> filters = form->FilterGraph1->filters();
    ASSERT_FALSE(filters.isEmpty());
    for (const media::GraphFilter& filter : filters) {
        SCOPED_TRACE(filter.name().toStdString());
        FilterPropertyPage page(filter, form.get());
        EXPECT_EQ(page.windowTitle(), filter.name());
        QWidget* rows = nullptr;
        for (const media::FilterProperty& property : filter.properties()) {
            QWidget* field = page.field(property.name);
            ASSERT_NE(field, nullptr) << property.name.toStdString();
            // Holds in both directions: an editable property must not be a label, and one that is
            // not editable must be one.
            EXPECT_EQ(qobject_cast<QLabel*>(field) == nullptr, property.editable)
                << property.name.toStdString();
            // Each round overwrites this, and the last field's parent stands for the container of
            // the rows. It stays null for an element without properties, which fails the check
            // below.
            rows = field->parentWidget();
        }
        // The rows fit beside each other on a screen; a long page scrolls.
        ASSERT_NE(rows, nullptr);
        // Only the width is limited, in pixels; the size hint comes from the layout, so the page
        // need not be shown.
        EXPECT_LT(rows->minimumSizeHint().width(), 1000);
    }
}

} // namespace
