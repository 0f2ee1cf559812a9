// How long a huge settings file takes: 1.9 million lines in [HIST] (about
// 50 MB), as a damaged or hostile file may hold. Prints the time to load it, to
// write the thirty history entries and save it, and for the real window: to
// show, and to save after a change of an option. Every step must stay linear
// in the file's size. Usage: settings_bench [EXTRA-LINES]
#include "app/Namido1Form.h"
#include "unicode/wsFileOp.h"
#include "unicode/wsMemIni.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTest>

#include <cstdio>

using namespace namido;

namespace {

double Seconds(QElapsedTimer& timer) {
    const double seconds = double(timer.nsecsElapsed()) / 1e9;
    timer.restart();
    return seconds;
}

QByteArray HugeSettings(int extraLines) {
    QByteArray text = "[HIST]\r\n";
    text.reserve(qsizetype(extraLines) * 28);
    for (int n = 1; n <= 30; ++n)
        text +=
            QByteArray::number(n) + "=/home/user/videos/clip" + QByteArray::number(n) + ".mp4\r\n";
    for (int i = 0; i < extraLines; ++i)
        text += "JUNK" + QByteArray::number(i) + "=/home/user/x.mp4\r\n";
    return text + "[SET]\r\nLOOP=0\r\n";
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int extraLines = argc > 1 ? std::atoi(argv[1]) : 1'900'000;
    // The window reads the file beside its program: beside this benchmark.
    const QString path = ChangeFileExtW(ParamStrW(0), QStringLiteral(".ini"));
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 1;
        file.write(HugeSettings(extraLines));
    }
    std::printf("settings file: %d extra lines, %.1f MB\n", extraLines,
                double(QFile(path).size()) / 1e6);

    QElapsedTimer timer;
    timer.start();
    {
        TMemIniFileW ini(path);
        std::printf("load:                          %.3f s\n", Seconds(timer));
        for (int n = 1; n <= 30; ++n)
            ini.WriteWideValue(QStringLiteral("HIST"), QString::number(n),
                               QStringLiteral("/home/user/new%1.mp4").arg(n));
        std::printf("30 history writes:             %.3f s\n", Seconds(timer));
        ini.SaveFile();
        std::printf("save:                          %.3f s\n", Seconds(timer));
    }
    {
        TNamido1Form form;
        form.show();
        (void)QTest::qWaitForWindowExposed(&form, 60000);
        std::printf("window shown:                  %.3f s (target 2 s)\n", Seconds(timer));
        form.ActionLoop1->trigger();
        std::printf("window's save after an option: %.3f s (target 1 s)\n", Seconds(timer));
        QFile saved(path);
        if (!saved.open(QIODevice::ReadOnly) || !saved.readAll().contains("LOOP=1"))
            std::printf("  (nothing was saved: the folder is not on a fixed local disk)\n");
        timer.restart();
        form.close();
    }
    std::printf("window closed:                 %.3f s\n", Seconds(timer));
    QFile::remove(path);
    return 0;
}
