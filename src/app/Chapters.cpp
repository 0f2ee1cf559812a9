// Chapters of files: the submenu of their names, the steps of the DVD
// submenu's 次 and 前 on a file, the seek bar's ticks and the line of the
// time display's hint. A file without chapters shows none of it.

#include "app/ChapterSteps.h"
#include "app/KnobMaps.h"
#include "app/Namido1Form.h"
#include "controls/SeekBar.h"
#include "media/engine/MediaEngine.h"

#include <QAction>
#include <QActionGroup>
#include <QMenu>

namespace namido {
namespace {

constexpr qint64 kUnitsPerSecond = 10'000'000;
constexpr qint64 kUnitsPerStep = SeekBar::TimerInterval * 10'000LL;

QList<qint64> StartsOf(const QList<media::Chapter>& chapters) {
    QList<qint64> starts;
    for (const media::Chapter& chapter : chapters)
        starts.append(chapter.start);
    return starts;
}

// A name of the file's own is shown as it is: its "&" is no access key.
QString MenuText(qsizetype index, const media::Chapter& chapter) {
    return QString(ChapterCaption(index, chapter.title))
               .replace(QLatin1Char('&'), QLatin1String("&&")) +
           QLatin1Char('\t') + FormatTime(chapter.start / kUnitsPerSecond);
}

} // namespace

void TNamido1Form::CreateChapterMenu() {
    Chapters1 = new QMenu(QStringLiteral("チャプター(&C)"), this);
    Chapters1->setObjectName(QStringLiteral("Chapters1"));
    Chapters1->menuAction()->setVisible(false);
    connect(Chapters1, &QMenu::aboutToShow, this, &TNamido1Form::Chapters1Popup);
}

// The chapters are known (during the render, or soon after), or gone.
void TNamido1Form::FilterGraph1ChaptersChanged() {
    const QList<media::Chapter> chapters = FilterGraph1->mode() == media::GraphMode::Normal
                                               ? FilterGraph1->chapters()
                                               : QList<media::Chapter>();
    qDeleteAll(Chapters1->findChildren<QActionGroup*>());
    Chapters1->clear();
    auto* group = new QActionGroup(Chapters1);
    QList<SeekBar::ChapterMark> marks;
    for (qsizetype i = 0; i < chapters.size(); ++i) {
        QAction* entry = Chapters1->addAction(MenuText(i, chapters[i]));
        entry->setCheckable(true);
        group->addAction(entry);
        connect(entry, &QAction::triggered, this, [this, i] { SeekToChapter(i); });
        marks.append(
            {double(chapters[i].start) / kUnitsPerSecond, ChapterCaption(i, chapters[i].title)});
    }
    Chapters1->menuAction()->setVisible(!chapters.isEmpty());
    DSTrackBar1->setChapterMarks(marks);
}

// The chapter playing is the one checked.
void TNamido1Form::Chapters1Popup() {
    const qsizetype now = CurrentChapter();
    const QList<QAction*> entries = Chapters1->actions();
    for (qsizetype i = 0; i < entries.size(); ++i)
        entries[i]->setChecked(i == now);
}

qsizetype TNamido1Form::CurrentChapter(qint64 leeway) const {
    if (FilterGraph1->mode() != media::GraphMode::Normal)
        return -1;
    return ChapterIndexAt(StartsOf(FilterGraph1->chapters()),
                          FilterGraph1->currentPosition() + leeway);
}

// Beyond the first or the last chapter nothing happens, as on a DVD.
void TNamido1Form::StepChapter(int step) {
    const qsizetype count = FilterGraph1->chapters().size();
    if (count == 0)
        return;
    const qsizetype target = CurrentChapter(kChapterLeeway) + step;
    if (target >= 0 && target < count)
        SeekToChapter(target);
}

void TNamido1Form::SeekToChapter(qsizetype index) {
    const QList<media::Chapter> chapters = FilterGraph1->chapters();
    if (index < 0 || index >= chapters.size())
        return;
    const qint64 start = chapters[index].start;
    SeekTo(start);
    ShowOnPicture(NumberOfChapter(index, chapters.size(), chapters[index].title));
}

// A seek the window makes of its own: the bar goes there at once.
void TNamido1Form::SeekTo(qint64 position) {
    FilterGraph1->setPositions(position, std::nullopt);
    DSTrackBar1->followPosition(DSTrackBar1->maximum(), int(position / kUnitsPerStep));
}

// The hint's line of the chapter playing: its number, the count and its name.
QString TNamido1Form::ChapterHint() const {
    const QList<media::Chapter> chapters =
        FilterGraph1->isActive() ? FilterGraph1->chapters() : QList<media::Chapter>();
    const qsizetype now = CurrentChapter();
    if (chapters.isEmpty() || now < 0)
        return QString();
    return NumberOfChapter(now, chapters.size(), chapters[now].title) + QStringLiteral("\r\n");
}

} // namespace namido
