// How long a large subtitle file takes to read into cues, as the subtitle
// file source does when a medium opens (decoding, then the program's own
// parser): SubRip files of growing numbers of cues, each cue two lines. The
// time must grow in step with the file. Usage: subtitle_cues_bench [CUES...]
#include "media/subtitles/SubtitleFileCues.h"
#include "media/subtitles/SubtitleText.h"

#include <QElapsedTimer>
#include <QString>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <vector>

using namespace namido::media;

namespace {

QByteArray subRipFile(int cues) {
    QByteArray file;
    for (int i = 0; i < cues; ++i) {
        const qint64 ms = qint64(i) * 2000;
        const QByteArray time =
            QString::asprintf("%02lld:%02lld:%02lld", ms / 3600000, ms / 60000 % 60, ms / 1000 % 60)
                .toUtf8();
        file += QByteArray::number(i + 1) + '\n' + time + ",000 --> " + time +
                ",900\nThe text of a cue, number " + QByteArray::number(i) +
                "\nand its second line\n\n";
    }
    return file;
}

} // namespace

int main(int argc, char** argv) {
    gst_init(&argc, &argv);
    std::vector<int> counts = {25000, 50000, 100000, 200000};
    if (argc > 1) {
        counts.clear();
        for (int i = 1; i < argc; ++i)
            counts.push_back(std::atoi(argv[i]));
    }
    std::printf("%10s %8s %10s %10s %10s\n", "cues", "MB", "wall s", "CPU s", "cues read");
    for (const int count : counts) {
        const QByteArray file = subRipFile(count);
        QElapsedTimer wall;
        wall.start();
        const std::clock_t cpu = std::clock();
        const TimedSubtitles timed = subtitleFileCues(subtitleText(file), false);
        std::printf("%10d %8.1f %10.2f %10.2f %10zu\n", count, double(file.size()) / 1e6,
                    double(wall.nsecsElapsed()) / 1e9, double(std::clock() - cpu) / CLOCKS_PER_SEC,
                    timed.cues.size());
    }
    return 0;
}
