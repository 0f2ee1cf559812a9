// The seek bar's previews, through the engine, on fixtures whose pictures show
// their own time: a white bar whose left edge stands at pixel N of 320 in
// frame N, 25 frames a second (scripts/make-fixtures).
#include "EngineWaits.h"
#include "FailingDecoder.h"
#include "bar_picture.h"
#include "fixtures.h"

#include "media/gst/GstPtr.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSignalSpy>
#include <gst/gsttracer.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <mutex>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

// Records every element GStreamer makes while a test asks it to: a tracer
// hook on element creation (a hook cannot be removed, so one tracer serves
// the whole test program).
struct NamidoElementRecorder {
    GstTracer parent;
};
struct NamidoElementRecorderClass {
    GstTracerClass parent;
};
G_DEFINE_TYPE(NamidoElementRecorder, namido_element_recorder, GST_TYPE_TRACER)
static void namido_element_recorder_class_init(NamidoElementRecorderClass* /*klass*/) {}
static void namido_element_recorder_init(NamidoElementRecorder* /*recorder*/) {}

namespace namido::media {
namespace {

using test::fixture;
using test::waitForSignal;
using test::waitUntil;

constexpr qint64 kSecond = 10'000'000;

struct Recorded {
    std::mutex mutex;
    bool recording = false;
    std::vector<ElementPtr> elements;
};

Recorded& recorded() {
    static Recorded state;
    return state;
}

void onElementNew(GObject* /*tracer*/, GstClockTime /*ts*/, GstElement* element) {
    Recorded& state = recorded();
    const std::lock_guard lock(state.mutex);
    if (state.recording)
        state.elements.emplace_back(GST_ELEMENT(gst_object_ref(element)));
}

// The elements made from its start to elements().
class ElementRecorder {
public:
    ElementRecorder() {
        static const bool hooked = [] {
            auto* tracer =
                static_cast<GstTracer*>(g_object_new(namido_element_recorder_get_type(), nullptr));
            gst_tracing_register_hook(tracer, "element-new", G_CALLBACK(onElementNew));
            return true;
        }();
        (void)hooked;
        const std::lock_guard lock(recorded().mutex);
        recorded().elements.clear();
        recorded().recording = true;
    }
    ~ElementRecorder() {
        const std::lock_guard lock(recorded().mutex);
        recorded().recording = false;
        recorded().elements.clear();
    }
    std::vector<GstElement*> elements() {
        const std::lock_guard lock(recorded().mutex);
        recorded().recording = false;
        std::vector<GstElement*> made;
        for (const ElementPtr& element : recorded().elements)
            made.push_back(element.get());
        return made;
    }
};

const char* KindOf(GstElement* element) {
    return gst_element_class_get_metadata(GST_ELEMENT_GET_CLASS(element),
                                          GST_ELEMENT_METADATA_KLASS);
}

QString NameOf(GstElement* element) {
    const GCharPtr name(gst_element_get_name(element));
    return QString::fromUtf8(name.get());
}

// The nice value of each thread of this process, by its name.
std::vector<std::pair<QString, int>> ThreadPriorities() {
    std::vector<std::pair<QString, int>> threads;
    for (const QString& tid :
         QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile comm(QStringLiteral("/proc/self/task/%1/comm").arg(tid));
        if (!comm.open(QIODevice::ReadOnly))
            continue;
        errno = 0;
        const int nice = ::getpriority(PRIO_PROCESS, static_cast<id_t>(tid.toInt()));
        if (errno == 0)
            threads.emplace_back(QString::fromUtf8(comm.readAll()).trimmed(), nice);
    }
    return threads;
}

class EnginePreviewTest : public ::testing::Test {
protected:
    MediaEngine engine;
    QSignalSpy ready{&engine, &MediaEngine::previewReady};

    void SetUp() override {
        engine.setVideoWindow(nullptr);
        engine.setActive(true);
    }
    void TearDown() override {
        test::releaseHangingDecoders();
        test::enableHangingDecoder(false);
    }
    // The answer to a request for `time`; null when it has no picture or none came.
    QImage PreviewAt(qint64 time) {
        const qsizetype before = ready.count();
        engine.requestPreview(time);
        if (!waitForSignal(ready, int(before) + 1))
            return QImage();
        EXPECT_EQ(ready.last().at(0).toLongLong(), time);
        return ready.last().at(1).value<QImage>();
    }
};

struct Keyed {
    const char* file;
    // Seconds: the distance between key frames and a frame (the nearest key
    // frame where the demuxer finds it, else the one before).
    double tolerance;
};

class PreviewOfEachKind : public EnginePreviewTest, public ::testing::WithParamInterface<Keyed> {};

TEST_P(PreviewOfEachKind, ShowsTheKeyFrameNearestTheTimeAsked) {
    ASSERT_NO_THROW(engine.renderFile(fixture(QString::fromUtf8(GetParam().file))));
    const qint64 position = engine.currentPosition();
    for (const double seconds : {0.5, 3.3, 6.1, 9.6, 1.7}) {
        SCOPED_TRACE(seconds);
        const QImage picture = PreviewAt(qint64(seconds * kSecond));
        ASSERT_FALSE(picture.isNull());
        // The 320x176 video fitted into 160x120 in its own shape.
        EXPECT_EQ(picture.size(), QSize(160, 88));
        EXPECT_NEAR(test::barSeconds(picture), seconds, GetParam().tolerance);
    }
    // Playback itself has not moved.
    EXPECT_EQ(engine.state(), GraphState::Stopped);
    EXPECT_EQ(engine.currentPosition(), position);
}

INSTANTIATE_TEST_SUITE_P(Fixtures, PreviewOfEachKind,
                         ::testing::Values(Keyed{"bar-intra.mkv", 0.1}, Keyed{"bar-gop.mp4", 0.45},
                                           Keyed{"bar.mpg", 0.65}));

TEST_F(EnginePreviewTest, DecodesOnlyTheVideoWithOneThreadBelowThePlayback) {
    ASSERT_NO_THROW(engine.renderFile(fixture(QStringLiteral("bar-gop.mp4"))));
    ElementRecorder recorder;
    ASSERT_FALSE(PreviewAt(5 * kSecond).isNull());
    const std::vector<GstElement*> made = recorder.elements();
    int videoDecoders = 0;
    QStringList streaming; // elements whose threads stream the preview's data
    for (GstElement* element : made) {
        const char* kind = KindOf(element);
        EXPECT_EQ(std::strstr(kind, "Audio"), nullptr) << NameOf(element).toStdString();
        if (std::strstr(kind, "Decoder/Video")) {
            ++videoDecoders;
            int threads = 0;
            g_object_get(element, "max-threads", &threads, nullptr);
            EXPECT_EQ(threads, 1);
        }
        if (std::strstr(kind, "Demuxer") || NameOf(element).startsWith(QLatin1String("multiqueue")))
            streaming << NameOf(element);
    }
    EXPECT_EQ(videoDecoders, 1);
    // The pipeline stays open for the next request: its threads are there.
    errno = 0;
    const int mainNice = ::getpriority(PRIO_PROCESS, static_cast<id_t>(::getpid()));
    int seen = 0;
    for (const auto& [name, nice] : ThreadPriorities()) {
        for (const QString& element : streaming) {
            if (!name.startsWith((element + QLatin1Char(':')).left(15)))
                continue;
            ++seen;
            EXPECT_GE(nice, std::min(mainNice + 10, 19)) << name.toStdString();
        }
    }
    EXPECT_GT(seen, 0);
}

TEST_F(EnginePreviewTest, OnlyTheNewestRequestIsAnswered) {
    ASSERT_NO_THROW(engine.renderFile(fixture(QStringLiteral("bar-intra.mkv"))));
    engine.requestPreview(2 * kSecond);
    engine.requestPreview(7 * kSecond);
    ASSERT_TRUE(waitForSignal(ready));
    EXPECT_EQ(ready.at(0).at(0).toLongLong(), 7 * kSecond);
    EXPECT_NEAR(test::barSeconds(ready.at(0).at(1).value<QImage>()), 7.0, 0.1);

    // Cancelled (the pointer left), then asked again elsewhere.
    engine.requestPreview(4 * kSecond);
    engine.cancelPreview();
    engine.requestPreview(8 * kSecond);
    ASSERT_TRUE(waitForSignal(ready, 2));
    // Answers come in the order they were decoded: any for 2 s or 4 s would
    // have come before the one for 8 s.
    ASSERT_EQ(ready.count(), 2);
    EXPECT_EQ(ready.at(1).at(0).toLongLong(), 8 * kSecond);
    EXPECT_NEAR(test::barSeconds(ready.at(1).at(1).value<QImage>()), 8.0, 0.1);

    // Back at a time already shown: the same picture.
    const QImage again = PreviewAt(7 * kSecond);
    EXPECT_EQ(again, ready.at(0).at(1).value<QImage>());
}

TEST_F(EnginePreviewTest, AFileWithoutVideoOrNoFileHasNoPicture) {
    EXPECT_TRUE(PreviewAt(kSecond).isNull()) << "nothing rendered";
    for (const char* file : {"tone.wav", "tone.mp3"}) {
        SCOPED_TRACE(file);
        ASSERT_NO_THROW(engine.renderFile(fixture(QString::fromUtf8(file))));
        EXPECT_TRUE(PreviewAt(kSecond).isNull());
    }
    // Once cleared, the last file's pictures are not shown either.
    ASSERT_NO_THROW(engine.renderFile(fixture(QStringLiteral("bar-intra.mkv"))));
    ASSERT_FALSE(PreviewAt(kSecond).isNull());
    engine.clearGraph();
    EXPECT_TRUE(PreviewAt(kSecond).isNull());
}

TEST(EnginePreviewDvdTest, ADvdHasNoPicture) {
    MediaEngine engine;
    engine.setVideoWindow(nullptr);
    engine.setMode(GraphMode::Dvd);
    engine.setActive(true);
    ASSERT_NO_THROW(engine.renderDvd(fixture(QStringLiteral("dvd/VIDEO_TS/VIDEO_TS.IFO"))));
    engine.run();
    QSignalSpy ready(&engine, &MediaEngine::previewReady);
    engine.requestPreview(kSecond);
    ASSERT_TRUE(waitForSignal(ready));
    EXPECT_TRUE(ready.first().at(1).value<QImage>().isNull());
}

// Every way the medium goes, while the preview's decoder hangs: the engine
// comes back within the bound, and the next file's previews work.
TEST_F(EnginePreviewTest, TheMediumGoesInBoundedTimeWhileAPreviewHangs) {
    const struct {
        const char* name;
        std::function<void(MediaEngine&)> close;
    } closes[] = {
        {"cleared", [](MediaEngine& e) { e.clearGraph(); }},
        {"another file", [](MediaEngine& e) { e.renderFile(fixture(QStringLiteral("clip.avi"))); }},
        {"released", [](MediaEngine& e) { e.setActive(false); }},
    };
    for (const auto& c : closes) {
        SCOPED_TRACE(c.name);
        ASSERT_NO_THROW(engine.renderFile(fixture(QStringLiteral("bar-gop.mp4"))));
        test::enableHangingDecoder(true);
        ready.clear();
        engine.requestPreview(5 * kSecond);
        ASSERT_TRUE(waitUntil([] { return test::framesHeldByHangingDecoders() > 0; }));
        QElapsedTimer closing;
        closing.start();
        ASSERT_NO_THROW(c.close(engine));
        EXPECT_LT(closing.elapsed(), 2000);
        test::enableHangingDecoder(false);

        engine.setActive(true);
        ASSERT_NO_THROW(engine.renderFile(fixture(QStringLiteral("bar-intra.mkv"))));
        const QImage next = PreviewAt(3 * kSecond);
        EXPECT_NEAR(test::barSeconds(next), 3.0, 0.1);
        EXPECT_EQ(ready.count(), 1) << "the hung request answered no one";
        test::releaseHangingDecoders();
        ASSERT_TRUE(waitUntil([] { return test::framesHeldByHangingDecoders() == 0; }));
    }
}

} // namespace
} // namespace namido::media
