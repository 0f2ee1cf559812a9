#pragma once

// Optical drives through udev: which one holds a DVD, and when a disc leaves
// or enters one.

#include <QHash>
#include <QList>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class QSocketNotifier;
struct udev;
struct udev_monitor;

namespace namido::media {

// An optical drive as udev describes it: its device node and properties.
struct OpticalDrive {
    QString node;
    QHash<QString, QString> properties;
};

// A DVD-Video disc, as far as udev tells: a disc of the DVD family (pressed
// or written), not blank, with the file system of a DVD-Video volume (UDF, or
// the ISO 9660 side of a bridge disc). An audio CD, a data CD, a Blu-ray disc
// or a blank DVD is none.
bool holdsDvdVideo(const QHash<QString, QString>& properties);

// The drive to play when no path is given: the first drive holding a DVD-Video
// disc, else /dev/dvd, else /dev/sr0 (so that an empty drive fails like a
// missing one).
QString chooseDvdDevice(const QList<OpticalDrive>& drives,
                        const std::function<bool(const QString&)>& exists);
QString defaultDvdDevice();
// The optical drives udev knows now.
QList<OpticalDrive> opticalDrives();

enum class DiscChange { Ejected, Inserted };

// What a udev event of the block device `node` means for the disc in `drive`
// (a device node): its disc left, or a DVD-Video disc entered it. Nothing for
// any other drive, device, disc or event.
std::optional<DiscChange> discChangeOf(const QString& drive, const QString& node,
                                       const QString& action,
                                       const QHash<QString, QString>& properties);

// Reports a disc leaving or entering one optical drive, on the thread that
// made it.
class DiscMonitor : public QObject {
    Q_OBJECT
public:
    explicit DiscMonitor(const QString& drive, QObject* parent = nullptr);
    ~DiscMonitor() override;

signals:
    void changed(namido::media::DiscChange change);

private:
    void readEvents();

    QString drive_;
    udev* udev_ = nullptr;
    udev_monitor* monitor_ = nullptr;
    std::unique_ptr<QSocketNotifier> notifier_;
};

} // namespace namido::media
