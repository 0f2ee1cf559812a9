#include "controls/TsumamiPaint.h"

#include <QLineF>
#include <QPainter>
#include <QPainterPath>
#include <QPalette>

#include <cmath>
#include <numbers>

namespace namido {
namespace {

// The path through the centres of a box's outermost pixels.
QRectF outlineThrough(const QRect& box) {
    return QRectF(box.x(), box.y(), box.width() - 1, box.height() - 1);
}

QColor inkColour(TsumamiInk ink, const QPalette& palette) {
    switch (ink) {
    case TsumamiInk::Light:
        return palette.color(QPalette::Light);
    case TsumamiInk::Shadow:
        // The mid-dark grey of a button's shaded edge.
        return palette.color(QPalette::Dark);
    case TsumamiInk::Black:
        break;
    }
    return Qt::black;
}

// The region seen from `apex` between the ray along `startRay` and the ray
// along `endRay`, turning counter-clockwise on the screen, out to `reach`.
QPainterPath wedge(QPointF apex, QPointF startRay, QPointF endRay, double reach) {
    constexpr double pi = std::numbers::pi;
    const double start = std::atan2(-startRay.y(), startRay.x());
    double span = std::atan2(-endRay.y(), endRay.x()) - start;
    if (span <= 0)
        span += 2 * pi;
    // Pieces of at most 45 degrees keep the far edge beyond the ellipse.
    const int pieces = int(std::ceil(span / (pi / 4)));
    QPainterPath path(apex);
    for (int i = 0; i <= pieces; ++i) {
        const double angle = start + span * i / pieces;
        path.lineTo(apex + reach * QPointF(std::cos(angle), -std::sin(angle)));
    }
    path.closeSubpath();
    return path;
}

// An arc is the part of the ellipse's outline between its two rays, so it falls
// on exactly the pixels of the body's kind of ellipse. `pixelCentre` is where a
// pixel's centre lies relative to its index in the painter's coordinates.
void drawArc(QPainter& painter, const TsumamiArc& arc, QPointF pixelCentre) {
    const QRectF ellipse = outlineThrough(arc.box);
    const QPointF centre = ellipse.center();
    const double reach = 2 * (ellipse.width() + ellipse.height());
    painter.save();
    painter.setClipPath(
        wedge(centre + pixelCentre, QPointF(arc.start) - centre, QPointF(arc.end) - centre, reach),
        Qt::IntersectClip);
    painter.drawEllipse(ellipse);
    painter.restore();
}

// Scale 1: set exactly the stroke's pixels, since QPainter's own line walk
// picks other pixels on slanted lines.
void drawStrokePixels(QPainter& painter, const TsumamiStroke& stroke) {
    const QList<QPoint> pixels = strokePixels(stroke.from, stroke.to);
    painter.drawPoints(pixels.constData(), int(pixels.size()));
}

// Larger scales: a flat-ended band one logical pixel wide, moved back by half
// a pixel so it covers the first pixel whole and stops where the last one
// begins.
void drawStrokeBand(QPainter& painter, const TsumamiStroke& stroke) {
    if (stroke.from == stroke.to)
        return;
    QLineF line(stroke.from, stroke.to);
    const QPointF back = (line.p2() - line.p1()) / line.length() / 2;
    painter.drawLine(line.translated(-back));
}

} // namespace

void paintTsumamiFace(QPainter& painter, const TsumamiFace& face, const QPalette& palette) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    const bool exactPixels = painter.deviceTransform().m11() == 1.0;
    QPen pen(Qt::black, exactPixels ? 0 : 1);
    pen.setCapStyle(Qt::FlatCap);
    // At scale 1 QPainter puts a point at index i on pixel i, but clips by
    // pixel centres, which lie at i + 0.5. At larger scales logical pixel i
    // spans [i, i + 1): moving everything by half a pixel centres bands on it.
    QPointF pixelCentre(0.5, 0.5);
    if (!exactPixels) {
        painter.translate(pixelCentre);
        pixelCentre = QPointF(0, 0);
    }
    auto usePen = [&](TsumamiInk ink) {
        pen.setColor(inkColour(ink, palette));
        painter.setPen(pen);
    };

    usePen(TsumamiInk::Black);
    painter.setBrush(palette.color(QPalette::Button));
    painter.drawEllipse(outlineThrough(face.body));
    painter.setBrush(Qt::NoBrush);

    for (const TsumamiArc& arc : face.rim) {
        usePen(arc.ink);
        drawArc(painter, arc, pixelCentre);
    }
    auto drawStroke = exactPixels ? drawStrokePixels : drawStrokeBand;
    for (const auto* strokes : {&face.pointer, &face.ticks}) {
        for (const TsumamiStroke& stroke : *strokes) {
            usePen(stroke.ink);
            drawStroke(painter, stroke);
        }
    }
    painter.restore();
}

void paintTsumamiFocusRing(QPainter& painter, QSize size) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    const bool exactPixels = painter.deviceTransform().m11() == 1.0;
    if (!exactPixels)
        painter.translate(0.5, 0.5);
    painter.setPen(QPen(Qt::black, exactPixels ? 0 : 1, Qt::DotLine));
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(outlineThrough(tsumamiFocusRing(size)));
    painter.restore();
}

} // namespace namido
