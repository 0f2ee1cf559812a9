// The controls of the main window and their places. Sizes are logical pixels:
// on a desktop scaled by 2 the control panel keeps its designed size and the
// video area takes the rest.

#include "app/Namido1Form.h"
#include "controls/BevelPanel.h"
#include "controls/SeekBar.h"
#include "controls/TimeDisplayLabel.h"
#include "controls/Tsumami.h"
#include "media/output/VideoCover.h"
#include "media/output/VideoWindow.h"

#include <QAction>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

namespace namido {
namespace {

using Bevel = BevelPanel::Bevel;

constexpr int kSeekRowHeight = 23;
constexpr int kLowerRowHeight = 54;
constexpr QSize kButtonSize{25, 24};
constexpr QSize kPictureSize{16, 16};
constexpr QSize kKnobSize{30, 31};

// A control that must not open the window's context menu on a right click.
void GiveEmptyContextMenu(QWidget* control) {
    control->setContextMenuPolicy(Qt::PreventContextMenu);
}

// A picture button is named by its hint for screen readers, which cannot see the picture.
QToolButton* MakeSpeedButton(const char* name, const char* picture, const QString& hint,
                             QWidget* parent) {
    auto* button = new QToolButton(parent);
    button->setObjectName(QLatin1String(name));
    button->setIcon(QIcon(QStringLiteral(":/%1.svg").arg(QLatin1String(picture))));
    button->setIconSize(kPictureSize);
    button->setFixedSize(kButtonSize);
    button->setToolTip(hint);
    button->setAccessibleName(hint);
    button->setFocusPolicy(Qt::NoFocus);
    GiveEmptyContextMenu(button);
    return button;
}

} // namespace

void TNamido1Form::CreateControls() {
    VideoWindow = new media::VideoWindow(this);
    VideoWindow->setObjectName(QStringLiteral("VideoWindow"));
    VideoWindow->setAccessibleName(QStringLiteral("映像"));
    // The video area holds the keyboard focus first, so the keys of its menu act.
    VideoWindow->setFocusPolicy(Qt::StrongFocus);
    setFocusProxy(VideoWindow);
    // In full screen the cover lies over the control panel inside the video
    // area, and the picture shows through it.
    HidePanel1 = new media::VideoCover(VideoWindow);
    HidePanel1->setObjectName(QStringLiteral("HidePanel1"));
    HidePanel1->setGeometry(0, 0, 200, 44);
    HidePanel1->hide();

    CreatePanels();
    CreateButtons();
    CreateKnobs();
    CreateTimeDisplay();

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(VideoWindow, 1);
    layout->addWidget(PanelAll1);
    SetTabOrder();
}

// Tab walks the video area, the seek bar, the six knobs and the reset button,
// then comes back to the video area. Set again whenever the controls move to
// another window (full screen), which reorders them.
void TNamido1Form::SetTabOrder() {
    QWidget* const order[] = {VideoWindow,  DSTrackBar1,        TsumamiVol1,
                              TsumamiRate1, TsumamiContrast1,   TsumamiBright1,
                              TsumamiHue1,  TsumamiSaturation1, SpeedButton4};
    for (std::size_t i = 1; i < std::size(order); ++i)
        setTabOrder(order[i - 1], order[i]);
}

void TNamido1Form::CreatePanels() {
    PanelAll1 = new BevelPanel(QStringLiteral("PanelAll1"), Bevel::None, Bevel::None, this);
    Panel1 = new BevelPanel(QStringLiteral("Panel1"), Bevel::Raised, Bevel::None, PanelAll1);
    Panel1->setFixedHeight(kSeekRowHeight);
    Panel2 = new BevelPanel(QStringLiteral("Panel2"), Bevel::Raised, Bevel::None, PanelAll1);
    Panel2->setFixedHeight(kLowerRowHeight);
    auto* rows = new QVBoxLayout(PanelAll1);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(0);
    rows->addWidget(Panel1);
    rows->addWidget(Panel2);

    DSTrackBar1 = new SeekBar(Panel1);
    DSTrackBar1->setObjectName(QStringLiteral("DSTrackBar1"));
    DSTrackBar1->setAccessibleName(QStringLiteral("再生位置"));
    DSTrackBar1->setFixedHeight(kSeekRowHeight - 2);
    auto* seekRow = new QHBoxLayout(Panel1);
    seekRow->setContentsMargins(1, 1, 1, 1);
    seekRow->addWidget(DSTrackBar1);

    ButtonsPanel1 =
        new BevelPanel(QStringLiteral("ButtonsPanel1"), Bevel::None, Bevel::None, Panel2);
    ButtonsPanel1->setFixedSize(104, kLowerRowHeight - 2);
    TsumamiPanel1 =
        new BevelPanel(QStringLiteral("TsumamiPanel1"), Bevel::Lowered, Bevel::Raised, Panel2);
    TsumamiPanel1->setFixedSize(247, kLowerRowHeight - 2);
    DigiPanel1 =
        new BevelPanel(QStringLiteral("DigiPanel1"), Bevel::Lowered, Bevel::Lowered, Panel2);
    DigiPanel1->setColor(Qt::black);
    DigiPanel1->setMinimumSize(10, kLowerRowHeight - 2);
    auto* lowerRow = new QHBoxLayout(Panel2);
    lowerRow->setContentsMargins(1, 1, 1, 1);
    lowerRow->setSpacing(0);
    lowerRow->addWidget(ButtonsPanel1);
    lowerRow->addWidget(TsumamiPanel1);
    lowerRow->addWidget(DigiPanel1, 1);
}

void TNamido1Form::CreateButtons() {
    struct Place {
        QToolButton** button;
        const char* name;
        const char* picture;
        const char* hint;
    };
    // Two rows of four, in reading order.
    const Place places[] = {
        {&SpeedButtonPlay1, "SpeedButtonPlay1", "play", "再生"},
        {&SpeedButtonStop1, "SpeedButtonStop1", "stop", "停止"},
        {&SpeedButtonLoop1, "SpeedButtonLoop1", "loop", "リピート"},
        {&SpeedButtonSnap2, "SpeedButtonSnap2", "snap", "スナップショット"},
        {&SpeedButtonOpen1, "SpeedButtonOpen1", "open", "開く"},
        {&SpeedButtonParent1, "SpeedButtonParent1", "parent", "親フォルダを開く"},
        {&SpeedButtonFullScreen1, "SpeedButtonFullScreen1", "fullscreen", "フルスクリーン"},
        {&SpeedButtonTopMost1, "SpeedButtonTopMost1", "topmost", "常に最前面"},
    };
    int index = 0;
    for (const Place& place : places) {
        QToolButton* button = MakeSpeedButton(place.name, place.picture,
                                              QString::fromUtf8(place.hint), ButtonsPanel1);
        button->setAutoRaise(true);
        button->move((index % 4) * kButtonSize.width(), index < 4 ? 2 : 26);
        *place.button = button;
        ++index;
    }
    // The two-state buttons stay down while their command's check is on.
    for (QToolButton* button : {SpeedButtonLoop1, SpeedButtonFullScreen1, SpeedButtonTopMost1})
        button->setCheckable(true);
}

void TNamido1Form::CreateKnobs() {
    struct Place {
        TTsumami** knob;
        const char* name;
        int left;
        const char* hint;
        const char* spokenName; // what a screen reader calls it
        const char* letter;
        int letterLeft;
        int position;
    };
    const Place places[] = {
        {&TsumamiVol1, "TsumamiVol1", 7, "Volume", "音量", "V", 15, 100},
        {&TsumamiRate1, "TsumamiRate1", 39, "Rate", "再生速度", "R", 48, 50},
        {&TsumamiContrast1, "TsumamiContrast1", 72, "Contrast", "コントラスト", "C", 80, 50},
        {&TsumamiBright1, "TsumamiBright1", 104, "Brightness", "明るさ", "B", 113, 50},
        {&TsumamiHue1, "TsumamiHue1", 137, "Hue", "色相", "H", 145, 50},
        {&TsumamiSaturation1, "TsumamiSaturation1", 169, "Saturation", "彩度", "S", 178, 50},
    };
    for (const Place& place : places) {
        auto* knob = new TTsumami(TsumamiPanel1);
        knob->setObjectName(QLatin1String(place.name));
        knob->setGeometry(QRect(QPoint(place.left, 2), kKnobSize));
        knob->setToolTip(QLatin1String(place.hint));
        knob->setAccessibleName(QString::fromUtf8(place.spokenName));
        knob->setPosition(place.position);
        *place.knob = knob;
        auto* letter = new QLabel(QLatin1String(place.letter), TsumamiPanel1);
        letter->setObjectName(QStringLiteral("Label") + QLatin1String(place.letter));
        letter->move(place.letterLeft, 33);
        letter->setToolTip(knob->toolTip());
    }

    auto* resetCaption = new QLabel(QStringLiteral("Reset"), TsumamiPanel1);
    resetCaption->setObjectName(QStringLiteral("LabelReset"));
    resetCaption->move(205, 8);
    SpeedButton4 = MakeSpeedButton("SpeedButton4", "reset", QString(), TsumamiPanel1);
    SpeedButton4->move(209, 24);
    // The reset has no shortcut and no menu entry: Tab reaches it, Space presses it.
    SpeedButton4->setAccessibleName(QStringLiteral("リセット"));
    SpeedButton4->setFocusPolicy(Qt::TabFocus);
}

void TNamido1Form::CreateTimeDisplay() {
    DigiLabel1 = new TimeDisplayLabel(DigiPanel1);
    DigiLabel1->setObjectName(QStringLiteral("DigiLabel1"));
    DigiLabel1->setGeometry(5, 5, 58, 13);
    KeepTimeDisplayLime();
    // The hint text is composed when it is about to show (AppShowHint).
    DigiLabel1->installEventFilter(this);
}

} // namespace namido
