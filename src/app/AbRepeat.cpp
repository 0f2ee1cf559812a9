// The repeat of a part (A-B): L sets its start where playback stands, again
// its end, and again clears it. The engine plays the part over and over
// without a seam; the seek bar shades it and the picture says what changed.
// Closing the medium, or a seek outside the part, ends it; リピート still
// repeats the whole file while no part is set.

#include "app/KnobMaps.h"
#include "app/Namido1Form.h"
#include "controls/SeekBar.h"
#include "media/engine/MediaEngine.h"

#include <algorithm>

namespace namido {
namespace {

constexpr qint64 kUnitsPerSecond = 10'000'000;
// A part shorter than this would turn faster than it can be heard.
constexpr qint64 kShortestPart = kUnitsPerSecond / 2;

QString TimeOf(qint64 position) {
    return FormatTime(position / kUnitsPerSecond);
}

} // namespace

void TNamido1Form::AbRepeatKey() {
    if (!FilterGraph1->isActive() || FilterGraph1->mode() != media::GraphMode::Normal ||
        FilterGraph1->duration() <= 0)
        return;
    if (FilterGraph1->repeat()) {
        ClearAbRepeat();
        ShowOnPicture(QStringLiteral("A-B リピート解除"));
        return;
    }
    const qint64 now = FilterGraph1->currentPosition();
    if (!FRepeatA) {
        FRepeatA = now;
        ShowRepeatMarks();
        ShowOnPicture(QStringLiteral("A-B リピート: A %1").arg(TimeOf(now)));
        return;
    }
    // B may come before A (after a seek back): the part is between the two.
    const qint64 from = std::min(*FRepeatA, now);
    const qint64 to = std::max(*FRepeatA, now);
    if (to - from < kShortestPart) {
        ShowOnPicture(QStringLiteral("A-B リピート: 区間が短すぎます"));
        return;
    }
    FilterGraph1->setRepeat(from, to);
    FRepeatA.reset();
    ShowRepeatMarks();
    ShowOnPicture(QStringLiteral("A-B リピート: %1 - %2").arg(TimeOf(from), TimeOf(to)));
}

void TNamido1Form::ClearAbRepeat() {
    FRepeatA.reset();
    FilterGraph1->clearRepeat();
    ShowRepeatMarks();
}

// The bar shades what repeats, or marks A while B is still to come.
void TNamido1Form::ShowRepeatMarks() {
    const auto seconds = [](qint64 position) { return double(position) / kUnitsPerSecond; };
    if (const auto part = FilterGraph1->repeat())
        DSTrackBar1->setRepeatMarks(seconds(part->first), seconds(part->second));
    else if (FRepeatA)
        DSTrackBar1->setRepeatMarks(seconds(*FRepeatA), std::nullopt);
    else
        DSTrackBar1->setRepeatMarks(std::nullopt, std::nullopt);
}

// A seek outside the part (the bar, a chapter, a rewind) ended it.
void TNamido1Form::FilterGraph1RepeatEnded() {
    ShowRepeatMarks();
    ShowOnPicture(QStringLiteral("A-B リピート解除"));
}

} // namespace namido
