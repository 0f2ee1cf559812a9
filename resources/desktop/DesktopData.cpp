// Makes, at build time, the files the desktop reads from an installed copy:
//   namido_desktop_data icon SVG SIZE PNG   the program icon at SIZE x SIZE
//   namido_desktop_data entry IN OUT        IN with @MIME_TYPES@ filled in
// The MIME types are the ones shared-mime-info gives the open dialog's
// playable extensions; the program fills in its own entry the same way.

#include "platform/DesktopEntry.h"

#include <QCoreApplication>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QSaveFile>
#include <QSvgRenderer>

#include <cstdio>

namespace {

int RenderIcon(const QString& svg, int size, const QString& png) {
    QSvgRenderer renderer(svg);
    if (!renderer.isValid() || size <= 0)
        return 1;
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    renderer.render(&painter);
    painter.end();
    return image.save(png, "PNG") ? 0 : 1;
}

int FillEntry(const QString& in, const QString& out) {
    QFile source(in);
    if (!source.open(QIODevice::ReadOnly))
        return 1;
    const QByteArray text = namido::InstalledDesktopEntry(source.readAll());
    QSaveFile target(out);
    return target.open(QIODevice::WriteOnly) && target.write(text) == text.size() && target.commit()
               ? 0
               : 1;
}

} // namespace

int main(int argc, char** argv) {
    // Drawing into an image needs no display.
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() == 5 && args[1] == QLatin1String("icon"))
        return RenderIcon(args[2], args[3].toInt(), args[4]);
    if (args.size() == 4 && args[1] == QLatin1String("entry"))
        return FillEntry(args[2], args[3]);
    std::fputs("usage: namido_desktop_data icon SVG SIZE PNG | entry IN OUT\n", stderr);
    return 2;
}
