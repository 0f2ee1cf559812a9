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

// The drive to play when no path is given: the first drive holding a DVD,
// else /dev/dvd, else /dev/sr0 (so that an empty drive fails like a missing
// one).
QString chooseDvdDevice(const QList<OpticalDrive>& drives,
                        const std::function<bool(const QString&)>& exists);
QString defaultDvdDevice();
// The optical drives udev knows now.
QList<OpticalDrive> opticalDrives();

enum class DiscChange { Ejected, Inserted };

// What a udev event of a block device means for a disc; nothing for any other
// device or event.
std::optional<DiscChange> discChangeOf(const QString& action,
                                       const QHash<QString, QString>& properties);

// Reports discs leaving and entering optical drives, on the thread that made it.
class DiscMonitor : public QObject {
    Q_OBJECT
public:
    explicit DiscMonitor(QObject* parent = nullptr);
    ~DiscMonitor() override;

signals:
    void changed(const QString& node, namido::media::DiscChange change);

private:
    void readEvents();

    udev* udev_ = nullptr;
    udev_monitor* monitor_ = nullptr;
    std::unique_ptr<QSocketNotifier> notifier_;
};

} // namespace namido::media
