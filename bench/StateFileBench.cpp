// How long the program's state file takes on the UI thread: a full state (500
// files with a place, choices and a delay each, 500 folders, 100 devices),
// built, saved, loaded, saved unchanged and saved after one change; then the
// largest state the limits allow, fitted to the file's bound. Prints the
// median of RUNS runs of each step. Usage: state_file_bench [RUNS]
#include "unicode/ProgramStateFile.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <vector>

using namespace namido;

namespace {

// A path of the length and kind a film library has.
QString FilmPath(int n) {
    return QStringLiteral("/home/ユーザー/ビデオ/シリーズ%1/第%2話 とても長いタイトルの回.mkv")
        .arg(n / 12)
        .arg(n % 12 + 1);
}

ProgramState FullState() {
    ProgramState state;
    for (int n = 0; n < kRememberedFiles; ++n) {
        const FileIdentity identity{1'500'000'000 + n, 1'700'000'000 + n, n * 1000};
        state.rememberResumePlace(FilmPath(n), identity, {qint64(n) * 10'000'000'000, 0});
        state.rememberTrackChoice(FilmPath(n), identity,
                                  {TrackKind::Audio, false, QStringLiteral("jpn"),
                                   QStringLiteral("日本語"), QStringLiteral("AAC"), QString(), 1});
        state.rememberTrackChoice(FilmPath(n), identity,
                                  {TrackKind::Subtitle, false, QStringLiteral("eng"), QString(),
                                   QStringLiteral("SubRip"), QString(), 0});
        state.rememberSubtitleDelayMs(FilmPath(n), identity, 150);
    }
    for (int n = 0; n < kRememberedFolders; ++n) {
        state.rememberTrackChoice(
            QStringLiteral("/srv/アニメ%1/ep1.mkv").arg(n), {1, 1, 1},
            {TrackKind::Audio, false, QStringLiteral("ja"), QString(), QString(), QString(), 0});
    }
    for (int n = 0; n < kRememberedDevices; ++n)
        state.rememberSoundDelayMs(QStringLiteral("bluez_output.00_1B_66_AA_BB_%1.1").arg(n), 200);
    return state;
}

// Names of the longest kind, every byte not UTF-8: the most text the limits allow.
ProgramState LargestState() {
    ProgramState state;
    for (int n = 0; n < kRememberedFiles; ++n) {
        QString path = QStringLiteral("/%1/").arg(n);
        path += QString(kLongestPath - path.size(), QChar(char16_t(0xDCFF)));
        state.rememberResumePlace(path, {1, 1, 1}, {n, 0});
    }
    return state;
}

double MedianMs(int runs, const std::function<void()>& step) {
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer timer;
        timer.start();
        step();
        times.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

} // namespace

int main(int argc, char** argv) {
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 9;
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("namido3-state.json"));

    ProgramState full;
    std::printf("build the full state:       %8.2f ms\n",
                MedianMs(runs, [&] { full = FullState(); }));
    std::printf("save it (new text, fsync):  %8.2f ms\n", MedianMs(runs, [&] {
                    ProgramStateFile file(path);
                    file.state() = full;
                    file.save(true);
                }));
    std::printf("file size:                  %8.1f KB\n", double(QFileInfo(path).size()) / 1e3);
    ProgramStateFile loaded(path);
    std::printf("load it:                    %8.2f ms\n", MedianMs(runs, [&] { loaded.load(); }));
    std::printf("save unchanged:             %8.3f ms\n",
                MedianMs(runs, [&] { loaded.save(true); }));
    int delay = 0;
    std::printf("save after one change:      %8.2f ms\n", MedianMs(runs, [&] {
                    loaded.state().rememberSoundDelayMs(QStringLiteral("hdmi"), ++delay);
                    loaded.save(true);
                }));

    ProgramState largest = LargestState();
    const double textMb = double(SerializeProgramState(largest).size()) / 1e6;
    std::printf("largest state: %.1f MB of text, fitted to %.1f MB in %.0f ms\n", textMb,
                double(kLargestStateFile) / 1e6, MedianMs(1, [&] { FitProgramState(largest); }));
    ProgramStateFile largestFile(path);
    largestFile.state() = largest;
    largestFile.save(true);
    std::printf("load the largest file:      %8.2f ms\n",
                MedianMs(runs, [&] { largestFile.load(); }));
    return 0;
}
