// Choosing what plays: the 音声 and 字幕 submenus (with 第2字幕 inside 字幕),
// built from the engine's streams each time they open, the keys that step
// through them, and the choices kept in the state file for the file and for
// the next files of its folder.

#include "app/Namido1Form.h"
#include "app/TrackCaptions.h"
#include "controls/TwoColumnMenu.h"
#include "media/engine/MediaEngine.h"
#include "unicode/wsFileOp.h"

#include <QAction>
#include <QActionGroup>
#include <QFileDialog>
#include <QMenu>

#include <array>
#include <functional>

namespace namido {
namespace {

constexpr std::array kSubtitleKinds = {"*.srt", "*.ass", "*.ssa", "*.vtt", "*.smi", "*.sub"};

// A fresh list of radio entries: the menu's own entries go (not those of the
// window it holds: the subtitle file command, the second line's submenu).
QActionGroup* ClearedMenu(QMenu* menu) {
    qDeleteAll(menu->findChildren<QActionGroup*>(Qt::FindDirectChildrenOnly));
    menu->clear();
    return new QActionGroup(menu);
}

QAction* AddRadio(QMenu* menu, QActionGroup* group, const QString& text, bool checked,
                  std::function<void()> chosen) {
    QAction* entry = menu->addAction(text);
    entry->setCheckable(true);
    entry->setChecked(checked);
    group->addAction(entry);
    QObject::connect(entry, &QAction::triggered, menu, std::move(chosen));
    return entry;
}

} // namespace

void TNamido1Form::CreateTrackMenus() {
    Audio1 = new QMenu(QStringLiteral("音声(&A)"), this);
    Audio1->setObjectName(QStringLiteral("Audio1"));
    connect(Audio1, &QMenu::aboutToShow, this, &TNamido1Form::Audio1Popup);

    Subtitles1 = new QMenu(QStringLiteral("字幕(&J)"), this);
    Subtitles1->setObjectName(QStringLiteral("Subtitles1"));
    connect(Subtitles1, &QMenu::aboutToShow, this, &TNamido1Form::Subtitles1Popup);

    SecondSubtitles1 = new QMenu(QStringLiteral("第2字幕(&2)"), this);
    SecondSubtitles1->setObjectName(QStringLiteral("SecondSubtitles1"));
    connect(SecondSubtitles1, &QMenu::aboutToShow, this, &TNamido1Form::SecondSubtitles1Popup);

    OpenSubtitle1 = new QAction(QStringLiteral("字幕ファイルを開く(&F)..."), this);
    OpenSubtitle1->setObjectName(QStringLiteral("OpenSubtitle1"));
    connect(OpenSubtitle1, &QAction::triggered, this, &TNamido1Form::OpenSubtitle1Execute);

    PopupMenu1->addMenu(Audio1);
    PopupMenu1->addMenu(Subtitles1);
    connect(PopupMenu1, &TwoColumnMenu::aboutToShow, this, &TNamido1Form::UpdateTrackMenus);
}

// With nothing open there is nothing to choose.
void TNamido1Form::UpdateTrackMenus() {
    const bool open = FilterGraph1->isActive() && !FOpening;
    Audio1->setEnabled(open);
    Subtitles1->setEnabled(open);
}

void TNamido1Form::Audio1Popup() {
    QActionGroup* streams = ClearedMenu(Audio1);
    const media::MediaStreams now = FilterGraph1->streams();
    for (int i = 0; i < now.audio.size(); ++i)
        AddRadio(Audio1, streams, StreamMenuText(i, now.audio[i]), i == now.audioPlaying,
                 [this, i] { ChooseAudio(i); });
    if (now.angles <= 1)
        return;
    Audio1->addSeparator();
    auto* angles = new QActionGroup(Audio1);
    for (int angle = 1; angle <= now.angles; ++angle)
        AddRadio(Audio1, angles, AngleCaption(angle), angle == now.angle,
                 [this, angle] { ChooseAngle(angle); });
}

void TNamido1Form::Subtitles1Popup() {
    QActionGroup* group = ClearedMenu(Subtitles1);
    const media::MediaStreams now = FilterGraph1->streams();
    AddRadio(Subtitles1, group, QStringLiteral("表示しない(&0)"), now.subtitleShown < 0,
             [this] { ChooseSubtitle(-1); });
    for (int i = 0; i < now.subtitles.size(); ++i)
        AddRadio(Subtitles1, group, StreamMenuText(i, now.subtitles[i]), i == now.subtitleShown,
                 [this, i] { ChooseSubtitle(i); });
    Subtitles1->addSeparator();
    // A DVD has its own subpictures only, none of them text.
    const bool file = FilterGraph1->mode() == media::GraphMode::Normal;
    OpenSubtitle1->setEnabled(file);
    Subtitles1->addAction(OpenSubtitle1);
    Subtitles1->addMenu(SecondSubtitles1);
    SecondSubtitles1->setEnabled(file);
}

// The second line takes text streams only: pictures are greyed.
void TNamido1Form::SecondSubtitles1Popup() {
    QActionGroup* group = ClearedMenu(SecondSubtitles1);
    const media::MediaStreams now = FilterGraph1->streams();
    AddRadio(SecondSubtitles1, group, QStringLiteral("表示しない"), now.secondShown < 0,
             [this] { ChooseSecondSubtitle(-1); });
    for (int i = 0; i < now.subtitles.size(); ++i) {
        QAction* entry = AddRadio(SecondSubtitles1, group, StreamMenuText(i, now.subtitles[i]),
                                  i == now.secondShown, [this, i] { ChooseSecondSubtitle(i); });
        entry->setEnabled(!now.subtitles[i].bitmap);
    }
}

void TNamido1Form::ChooseAudio(int index) {
    FilterGraph1->selectAudioStream(index);
    const media::MediaStreams now = FilterGraph1->streams();
    if (now.audioPlaying >= 0 && now.audioPlaying < now.audio.size())
        RememberTrackChoice(
            ChoiceOf(TrackKind::Audio, now.audio[now.audioPlaying], now.audioPlaying));
    ShowOnPicture(AudioChosenText(now));
}

void TNamido1Form::ChooseSubtitle(int index) {
    FilterGraph1->selectSubtitleStream(index);
    const media::MediaStreams now = FilterGraph1->streams();
    RememberTrackChoice(SubtitleChoice(TrackKind::Subtitle, now, now.subtitleShown));
    ShowOnPicture(SubtitleChosenText(now));
}

void TNamido1Form::ChooseSecondSubtitle(int index) {
    FilterGraph1->selectSecondSubtitleStream(index);
    const media::MediaStreams now = FilterGraph1->streams();
    RememberTrackChoice(SubtitleChoice(TrackKind::SecondSubtitle, now, now.secondShown));
    ShowOnPicture(SecondSubtitleChosenText(now));
}

void TNamido1Form::ChooseAngle(int angle) {
    FilterGraph1->selectDvdAngle(angle);
    ShowOnPicture(AngleChosenText(angle));
}

TrackChoice TNamido1Form::SubtitleChoice(TrackKind kind, const media::MediaStreams& streams,
                                         int shown) const {
    if (shown < 0 || shown >= streams.subtitles.size()) {
        TrackChoice off;
        off.kind = kind;
        off.off = true;
        return off;
    }
    return ChoiceOf(kind, streams.subtitles[shown], shown);
}

// Kept for the file and its folder, in the state file, saved at once: the
// program may end before the next change. A DVD keeps its choices while it
// plays only.
void TNamido1Form::RememberTrackChoice(const TrackChoice& choice) {
    if (FilterGraph1->mode() != media::GraphMode::Normal || FCurrentFile.isEmpty())
        return;
    const FileIdentity identity = IdentityOfFile(FCurrentFile);
    if (!identity.isValid())
        return;
    FState.state().rememberTrackChoice(FCurrentFile, identity, choice);
    SaveState();
}

// The choices made for this very file while its streams are those they were
// made for; else those made for a file of its folder, carried by language and
// kind; else the medium's own defaults.
void TNamido1Form::ApplyTrackChoices() {
    const FileIdentity identity = IdentityOfFile(FCurrentFile);
    if (!identity.isValid())
        return;
    ProgramState& state = FState.state();
    const media::MediaStreams streams = FilterGraph1->streams();
    constexpr std::array kKinds = {TrackKind::Audio, TrackKind::Subtitle,
                                   TrackKind::SecondSubtitle};
    std::array<std::optional<TrackChoice>, kKinds.size()> picks;
    bool sameStreams = true;
    for (std::size_t k = 0; k < kKinds.size(); ++k) {
        if (const auto chosen = state.fileTrackChoice(FCurrentFile, identity, kKinds[k])) {
            picks[k] = FindChosenStream(*chosen, OfferedChoices(kKinds[k], streams));
            sameStreams = sameStreams && picks[k].has_value();
        }
    }
    if (!sameStreams) {
        state.forgetFileTrackChoices(FCurrentFile);
        picks = {};
    }
    const QString folder = ExtractFileDirW(FCurrentFile);
    for (std::size_t k = 0; k < kKinds.size(); ++k) {
        if (!picks[k]) {
            if (const auto carried = state.folderTrackChoice(folder, kKinds[k]))
                picks[k] = CarryChoice(*carried, OfferedChoices(kKinds[k], streams));
        }
        const std::optional<int> entry =
            picks[k] ? EntryOfChoice(*picks[k], streams) : std::nullopt;
        if (!entry)
            continue;
        if (kKinds[k] == TrackKind::Audio)
            FilterGraph1->selectAudioStream(*entry);
        else if (kKinds[k] == TrackKind::Subtitle)
            FilterGraph1->selectSubtitleStream(*entry);
        else
            FilterGraph1->selectSecondSubtitleStream(*entry);
    }
}

void TNamido1Form::OpenSubtitle1Execute() {
    QStringList patterns;
    for (const char* kind : kSubtitleKinds)
        patterns.append(QString::fromLatin1(kind));
    QFileDialog dialog(this, QString(), DialogStartFolder());
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setNameFilters(
        {QStringLiteral("字幕ファイル (") + patterns.join(QLatin1Char(' ')) + QLatin1Char(')'),
         QStringLiteral("すべてのファイル (*)")});
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    LoadSubtitleFile(dialog.selectedFiles().first());
    const media::MediaStreams now = FilterGraph1->streams();
    RememberTrackChoice(SubtitleChoice(TrackKind::Subtitle, now, now.subtitleShown));
    ShowOnPicture(SubtitleChosenText(now));
}

// The keys step through the audio streams and the subtitle choices (none
// among them), each told on the picture; nothing with nothing open.
void TNamido1Form::StepAudioStream() {
    if (!FilterGraph1->isActive() || FOpening)
        return;
    const media::MediaStreams now = FilterGraph1->streams();
    if (!now.audio.isEmpty())
        ChooseAudio(NextAudioStream(now.audioPlaying, now.audio.size()));
}

void TNamido1Form::StepSubtitleChoice() {
    if (!FilterGraph1->isActive() || FOpening)
        return;
    const media::MediaStreams now = FilterGraph1->streams();
    ChooseSubtitle(NextSubtitleChoice(now.subtitleShown, now.subtitles.size()));
}

} // namespace namido
