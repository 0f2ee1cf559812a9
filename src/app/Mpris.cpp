// The player on the desktop's session bus (media keys, the sound applet).
// Every request runs the window's own commands, as a button or a key would,
// so that the settings are saved just as they would be from the window.

#include "app/Application.h"
#include "app/KnobMaps.h"
#include "app/Namido1Form.h"
#include "controls/SeekBar.h"
#include "controls/Tsumami.h"
#include "media/engine/MediaEngine.h"
#include "platform/MprisService.h"
#include "unicode/wsFileOp.h"

#include <QAction>
#include <QDBusConnection>

#include <algorithm>
#include <cmath>

namespace namido {

using media::GraphMode;
using media::GraphState;

class FormMpris final : public QObject, public MprisPlayer {
public:
    explicit FormMpris(TNamido1Form& form) : QObject(&form), f(form) {}

    MprisStatus status() const override;

    void raise() override {
        RunGuarded([this] { f.BringToFront({}); });
    }
    // A close request with a medium open only closes the medium: the second ends the program.
    void quit() override {
        RunGuarded([this] {
            if (!f.close())
                f.close();
        });
    }
    void play() override {
        if (f.FilterGraph1->isActive() && f.FilterGraph1->state() != GraphState::Playing)
            f.ActionPlay1->trigger();
    }
    void pause() override {
        if (f.FilterGraph1->isActive() && f.FilterGraph1->state() == GraphState::Playing)
            f.ActionPlay1->trigger();
    }
    void playPause() override {
        if (f.FilterGraph1->isActive())
            f.ActionPlay1->trigger();
    }
    // The stop button's first press during playback only pauses: press it
    // again to stop at the start.
    void stop() override {
        for (int press = 0; press < 2 && f.FilterGraph1->isActive() &&
                            f.FilterGraph1->state() != GraphState::Stopped;
             ++press)
            f.ActionStop1->trigger();
    }
    void next() override {
        if (f.DvdControlAvailable())
            f.ActionDVDNext1->trigger();
    }
    void previous() override {
        if (f.DvdControlAvailable())
            f.ActionDVDPrev1->trigger();
    }
    // As a release on the seek bar: the bar and the time display follow.
    void seekTo(qint64 positionUs) override {
        RunGuarded([&] {
            f.FilterGraph1->setPositions(positionUs * 10, std::nullopt);
            f.DSTrackBar1->setValue(int(positionUs / 1000 / SeekBar::TimerInterval));
            f.DSTrackBar1SetPos();
        });
    }
    void openFile(const QString& path) override { f.FileOpen1Accept(path); }
    void setLoop(bool loop) override {
        if (f.ActionLoop1->isChecked() != loop)
            f.ActionLoop1->trigger();
    }
    void setRate(double rate) override {
        RunGuarded([&] {
            f.TsumamiRate1->setPosition(std::clamp(RatePosition(rate), 0, 100));
            f.TsumamiRate1Change();
        });
    }
    // As a turn of the volume knob, without the knob's hint.
    void setVolume(double volume) override {
        f.TsumamiVol1->setPosition(int(std::lround(volume * 100)));
        f.ApplyVolume();
        f.SaveSettings();
    }

private:
    TNamido1Form& f;
    // A new number for every medium opened.
    mutable QString m_trackPath;
    mutable quint64 m_trackNumber = 0;
};

MprisStatus FormMpris::status() const {
    using Playback = MprisStatus::Playback;
    const media::MediaEngine& engine = *f.FilterGraph1;
    const bool open = engine.isActive() && !f.FCurrentFile.isEmpty();
    MprisStatus status;
    if (open && engine.state() == GraphState::Playing)
        status.playback = Playback::Playing;
    else if (open && engine.state() == GraphState::Paused)
        status.playback = Playback::Paused;
    status.loop = f.ActionLoop1->isChecked();
    status.rate = RateFromPosition(f.TsumamiRate1->Position());
    status.minimumRate = RateFromPosition(0);
    status.maximumRate = RateFromPosition(100);
    status.volume = f.TsumamiVol1->Position() / 100.0;
    status.canGoNext = status.canGoPrevious = f.DvdControlAvailable();
    if (!open) {
        m_trackPath.clear();
        return status;
    }
    if (m_trackPath != f.FCurrentFile) {
        m_trackPath = f.FCurrentFile;
        ++m_trackNumber;
    }
    status.path = f.FCurrentFile;
    status.trackNumber = m_trackNumber;
    const bool dvd = engine.mode() == GraphMode::Dvd;
    status.positionUs = dvd ? qint64(f.FDvdTime) * 1'000'000 : engine.currentPosition() / 10;
    status.lengthUs = dvd ? qint64(f.FDvdTitleLength) * 1'000'000 : engine.duration() / 10;
    status.title = engine.contentInfo().title.value_or(ExtractFileNameW(f.FCurrentFile));
    status.canPlay = status.canPause = true;
    status.canSeek = !dvd && status.lengthUs > 0;
    return status;
}

void TNamido1Form::CreateMpris(const QDBusConnection& bus) {
    auto* player = new FormMpris(*this);
    new MprisService(*player, bus, player);
}

} // namespace namido
