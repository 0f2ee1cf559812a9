// Writes the damaged media files of the replay test, for a look by hand:
//   make_bad_media FIXTURES-FOLDER OUT-FOLDER
#include "BadMedia.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() != 3) {
        std::fprintf(stderr, "usage: make_bad_media FIXTURES-FOLDER OUT-FOLDER\n");
        return 64;
    }
    const QStringList written = namido::test::WriteBadMedia(arguments[1], arguments[2]);
    for (const QString& path : written)
        std::printf("%s\n", qPrintable(path));
    return written.isEmpty() ? 1 : 0;
}
