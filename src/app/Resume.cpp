// Reopening media where they were left: the resume switch, the place kept
// when a medium closes, and the way back to it when it opens again. A file is
// known again by its path and identity (a file changed since starts over); a
// DVD volume by its VIDEO_TS.IFO.
//
// The streams chosen for a file are kept apart from its place, in the state's
// track choices, and applied wherever the file opens, resumed or not.

#include "app/Accessibility.h"
#include "app/DvdTime.h"
#include "app/KnobMaps.h"
#include "app/Namido1Form.h"
#include "app/ResumeRules.h"
#include "controls/SeekBar.h"
#include "media/engine/MediaEngine.h"

#include <QAction>

namespace namido {
namespace {

constexpr qint64 kUnitsPerSecond = 10'000'000;
// A jump into a DVD title the navigator did not take is asked for this often.
constexpr int kDvdResumeTries = 3;

QString ResumedText(qint64 seconds) {
    return QStringLiteral("続きから再生 %1 (Home で最初から)").arg(FormatTime(seconds));
}

} // namespace

void TNamido1Form::ActionResume1Execute() {
    FState.state().setResumePlayback(ActionResume1->isChecked());
    SaveState();
}

// The file of the open medium (for a DVD its VIDEO_TS.IFO) and what it is now.
// A disc in a drive has no file of its own: it is known by its volume, under
// the name udev gives a volume by its label (two discs of one label are told
// apart by their size and creation time), never by the drive it is in.
std::optional<std::pair<QString, FileIdentity>> TNamido1Form::ResumeKey() const {
    if (FCurrentFile.isEmpty()) {
        const std::optional<media::DvdDisc> disc = FilterGraph1->dvdDisc();
        if (!disc || disc->bytes <= 0)
            return std::nullopt;
        return std::pair(QStringLiteral("/dev/disk/by-label/") + disc->label,
                         FileIdentity{disc->bytes, disc->created, 0});
    }
    const FileIdentity identity = IdentityOfFile(FCurrentFile);
    if (!identity.isValid())
        return std::nullopt;
    return std::pair(FCurrentFile, identity);
}

// Where the medium is left as it closes: kept while the switch is on and the
// place is worth it, forgotten when it is not (the start, the last minute),
// untouched while nothing played (a failed render, a DVD menu). Saved at
// once: the program may end with this close.
void TNamido1Form::RememberResumePlace() {
    const auto key = ResumeKey();
    if (!key || !FilterGraph1->isActive())
        return;
    ResumePlace place;
    qint64 length = 0;
    if (FilterGraph1->mode() == media::GraphMode::Dvd) {
        if (FDvdTitle == 0)
            return;
        place = {FDvdTime * kUnitsPerSecond, FDvdTitle};
        length = qint64(FDvdTitleLength) * kUnitsPerSecond;
    } else {
        length = FilterGraph1->duration();
        if (length <= 0)
            return;
        place = {FilterGraph1->currentPosition(), 0};
    }
    ProgramState& state = FState.state();
    if (!IsResumePlace(place.position, length))
        state.forgetResumePlace(key->first);
    else if (state.resumePlayback())
        state.rememberResumePlace(key->first, key->second, place);
    SaveState();
}

std::optional<ResumePlace> TNamido1Form::RememberedPlace() const {
    if (const auto key = ResumeKey())
        return FState.state().resumePlace(key->first, key->second);
    return std::nullopt;
}

void TNamido1Form::ForgetResumePlace() {
    if (const auto key = ResumeKey()) {
        FState.state().forgetResumePlace(key->first);
        SaveState();
    }
}

// Where the file opening now was left; 0 to start at its beginning.
qint64 TNamido1Form::ResumePosition() const {
    if (!FState.state().resumePlayback())
        return 0;
    const std::optional<ResumePlace> place = RememberedPlace();
    return place && place->dvdTitle == 0 ? place->position : 0;
}

// The render started the file at `position` (unless it is shorter now): the
// bar and the picture say so before playback starts.
void TNamido1Form::ShowResumedFile(qint64 position) {
    const qint64 length = FilterGraph1->duration();
    if (position <= 0 || position >= length)
        return;
    constexpr qint64 kUnitsPerStep = SeekBar::TimerInterval * 10'000LL;
    DSTrackBar1->followPosition(int(length / kUnitsPerStep), int(position / kUnitsPerStep));
    ShowOnPicture(ResumedText(position / kUnitsPerSecond));
}

// A disc starts in its menus: the jump waits for the title it was left in.
void TNamido1Form::ResumeDvd() {
    FDvdResume.reset();
    FDvdResumeTries = 0;
    if (!FState.state().resumePlayback())
        return;
    const std::optional<ResumePlace> place = RememberedPlace();
    if (place && place->dvdTitle != 0)
        FDvdResume = place;
}

// At a time event: the title left plays, and is not yet where it was left.
// A jump the navigator did not take (the moment after a title starts) is
// asked for again at the next event, a few times.
void TNamido1Form::ResumeDvdTitle() {
    if (!FDvdResume || FDvdTitle != FDvdResume->dvdTitle)
        return;
    const int target = int(FDvdResume->position / kUnitsPerSecond);
    if (FDvdTime >= target - 1 || FDvdResumeTries >= kDvdResumeTries) {
        FDvdResume.reset();
        return;
    }
    if (FDvdResumeTries++ == 0)
        ShowOnPicture(ResumedText(target));
    DvdPlayAtTime(target);
}

} // namespace namido
