// The settings file: options, volume, window font, window rectangle and the
// history. The settings live in the controls and fields of the window; every
// load and every save makes its own INI object from the file's present content.
// Beside it, the program's own state file, which never touches the settings.

#include "app/Namido1Form.h"
#include "app/SettingsRules.h"
#include "controls/BevelPanel.h"
#include "controls/Tsumami.h"
#include "controls/TsumamiFace.h"
#include "unicode/ProgramStateFile.h"
#include "unicode/TextCodecs.h"
#include "unicode/wsFileOp.h"
#include "unicode/wsMemIni.h"

#include <QAction>
#include <QDir>
#include <QLabel>
#include <QScreen>
#include <QToolButton>
#include <QWindow>

#include <algorithm>
#include <climits>

namespace namido {
namespace {

constexpr int kHistoryKeys = 30;
constexpr int32_t kAbsent = INT32_MIN;

QByteArray HistoryKey(int n) {
    return QByteArray::number(n);
}

// The font's size in points, also for a font that was given in pixels.
int PointSize(const QFont& font, const QWidget& widget) {
    if (font.pointSize() > 0)
        return font.pointSize();
    return qRound(font.pixelSize() * 72.0 / widget.logicalDpiY());
}

} // namespace

void TNamido1Form::LoadSettings() {
    const TMemIniFileW ini(FSettingsPath);
    ApplySettings(ini);
}

void TNamido1Form::ApplySettings(const TMemIniFileW& ini) {

    for (int n = 1; n <= kHistoryKeys; ++n) {
        const QString entry = ini.ReadWideValue("HIST", HistoryKey(n), QByteArray());
        if (!entry.isEmpty())
            FHistory.append(entry);
    }

    ActionLoop1->setChecked(ini.ReadBoolValue("SET", "LOOP", false));
    SpeedButtonLoop1->setChecked(ActionLoop1->isChecked());
    MenuLoop1->setChecked(ActionLoop1->isChecked());

    ActionTopMost1->setChecked(ini.ReadBoolValue("SET", "TOPMOST", false));
    SpeedButtonTopMost1->setChecked(ActionTopMost1->isChecked());
    ApplyTopMost(ActionTopMost1->isChecked());
    MenuTopMost1->setChecked(ActionTopMost1->isChecked());

    ActionControl1->setChecked(ini.ReadBoolValue("SET", "CONTROL", true));
    PanelAll1->setVisible(ActionControl1->isChecked());

    ActionSM1->setChecked(ini.ReadBoolValue("SET", "SNAP", false));

    // Setting the knob from code neither applies the volume nor saves; the
    // volume reaches the engine when a medium is opened.
    // A hand-edited value beyond the knob's travel is brought back to it.
    TsumamiVol1->setPosition(std::clamp(ini.ReadIntValue("KNOB", "VOL", TsumamiVol1->Position()),
                                        kTsumamiLowest, kTsumamiHighest));

    QFont windowFont = font();
    // The default goes in as UTF-7, so that it comes back as it is, whatever its characters.
    const QString family = ini.ReadWideValue("FONT", "NAME", EncodeUtf7(windowFont.family()));
    windowFont.setFamily(family);
    // A size the font dialog could not have set would leave the knob letters
    // and the time display unreadable, and be saved back as it is.
    windowFont.setPointSize(
        std::clamp(ini.ReadIntValue("FONT", "SIZE", PointSize(windowFont, *this)),
                   kSmallestFontPoints, kLargestFontPoints));
    windowFont.setBold(ini.ReadBoolValue("FONT", "BOLD", windowFont.bold()));
    windowFont.setItalic(ini.ReadBoolValue("FONT", "ITALIC", windowFont.italic()));
    setFont(windowFont);
    KeepTimeDisplayLime();

    LoadWindowRectangle(ini);

    ActionPriority1->setChecked(ini.ReadBoolValue("SET", "HIGHP", false));
}

void TNamido1Form::LoadWindowRectangle(const TMemIniFileW& ini) {
    const QRect present = frameGeometry();
    const int32_t top = ini.ReadIntValue("RECT", "TOP", kAbsent);
    const int32_t left = ini.ReadIntValue("RECT", "LEFT", kAbsent);
    const int32_t width = ini.ReadIntValue("RECT", "RIGHT", kAbsent);
    const int32_t height = ini.ReadIntValue("RECT", "BOTTOM", kAbsent);
    FRestoreTop = top == kAbsent ? present.top() : top;
    FRestoreLeft = left == kAbsent ? present.left() : left;
    FRestoreWidth = width == kAbsent ? present.width() : width;
    FRestoreHeight = height == kAbsent ? present.height() : height;
    FRectDefaultsPending = {top == kAbsent, left == kAbsent, width == kAbsent, height == kAbsent};

    // What is saved from now on is the rectangle the window really gets, not
    // values from the file that no window can have.
    const WindowPlace fitted =
        FitToWorkArea({FRestoreLeft, FRestoreTop, FRestoreWidth, FRestoreHeight},
                      screen()->availableGeometry().size(), minimumSizeHint());
    FRestoreLeft = fitted.topLeft.x();
    FRestoreTop = fitted.topLeft.y();
    FRestoreWidth = fitted.size.width();
    FRestoreHeight = fitted.size.height();
    // Without a stored place the window manager places the window, and without
    // a stored size it keeps its designed one.
    if (top != kAbsent || left != kAbsent)
        move(fitted.topLeft);
    if (width != kAbsent || height != kAbsent) {
        // The stored size is the outer one: the frame is taken off once the
        // window manager has given the window its frame (FitFrame).
        resize(fitted.size);
        FOuterSizeToFit = fitted.size;
    }
}

void TNamido1Form::FitFrame() {
    if (!FOuterSizeToFit.isValid() || !windowHandle())
        return;
    const QMargins frame = windowHandle()->frameMargins();
    if (frame.isNull())
        return;
    resize(FOuterSizeToFit - QSize(frame.left() + frame.right(), frame.top() + frame.bottom()));
    FOuterSizeToFit = QSize();
}

// Before it is shown the window has no place and no frame yet: the defaults
// of the rectangle are its outer rectangle as shown, and final once the
// window manager has framed it.
void TNamido1Form::TakeRectangleDefaults() {
    const auto& [top, left, width, height] = FRectDefaultsPending;
    if (!(top || left || width || height) || !isVisible())
        return;
    const QRect outer = frameGeometry();
    if (top)
        FRestoreTop = outer.top();
    if (left)
        FRestoreLeft = outer.left();
    if (width)
        FRestoreWidth = outer.width();
    if (height)
        FRestoreHeight = outer.height();
    if (windowHandle() && !windowHandle()->frameMargins().isNull())
        FRectDefaultsPending = {};
}

bool TNamido1Form::RunsFromFixedDisk() const {
    return FIsFixedDisk(ExtractFileDirW(ParamStrW(0)));
}

// The state has its own file and its own rules: a settings file that cannot
// be read or written stops neither its load nor its save.
void TNamido1Form::LoadState() {
    FState = ProgramStateFile(StateFileBeside(FSettingsPath));
    FState.load();
}

void TNamido1Form::SaveState() {
    FState.save(RunsFromFixedDisk());
}

void TNamido1Form::SaveSettings() {
    SaveState();
    if (FSettingsUnread)
        return;
    const QString path = FSettingsPath;
    if (FileExistsW(path) && FileIsReadOnlyW(path))
        return;
    if (!RunsFromFixedDisk())
        return;
    QDir().mkpath(ExtractFileDirW(path));

    TMemIniFileW ini(path);
    for (int n = 1; n <= kHistoryKeys; ++n) {
        const QString entry = n <= FHistory.size() ? FHistory[n - 1] : QString();
        ini.WriteWideValue(QStringLiteral("HIST"), QString::number(n), entry);
    }
    ini.WriteBoolValue("SET", "LOOP", ActionLoop1->isChecked());
    ini.WriteBoolValue("SET", "TOPMOST", ActionTopMost1->isChecked());
    ini.WriteBoolValue("SET", "CONTROL", ActionControl1->isChecked());
    ini.WriteBoolValue("SET", "SNAP", ActionSM1->isChecked());
    ini.WriteIntValue("KNOB", "VOL", TsumamiVol1->Position());
    const QFont windowFont = font();
    ini.WriteWideValue(QStringLiteral("FONT"), QStringLiteral("NAME"), windowFont.family());
    ini.WriteIntValue("FONT", "SIZE", PointSize(windowFont, *this));
    ini.WriteBoolValue("FONT", "BOLD", windowFont.bold());
    ini.WriteBoolValue("FONT", "ITALIC", windowFont.italic());
    ini.WriteIntValue("RECT", "TOP", FRestoreTop);
    ini.WriteIntValue("RECT", "LEFT", FRestoreLeft);
    ini.WriteIntValue("RECT", "RIGHT", FRestoreWidth);
    ini.WriteIntValue("RECT", "BOTTOM", FRestoreHeight);
    ini.WriteBoolValue("SET", "HIGHP", ActionPriority1->isChecked());
    ini.SaveFile();
}

} // namespace namido
