#pragma once

// Draws a knob face with QPainter in the palette's button face, light and dark
// colours plus black. At a device scale of 1 every pixel lands where the face
// geometry puts it; at a larger scale the same geometry is drawn at the finer
// resolution with pens one logical pixel wide. Never antialiased: the knob
// stays crisp at any scale.

#include "controls/TsumamiFace.h"

class QPainter;
class QPalette;

namespace namido {

void paintTsumamiFace(QPainter& painter, const TsumamiFace& face, const QPalette& palette);

// The keyboard focus: a dotted black ring round the body, as the classic
// focus rectangle is dotted.
void paintTsumamiFocusRing(QPainter& painter, QSize size);

} // namespace namido
