#include "media/OpticalDrives.h"

#include <QFileInfo>
#include <QSocketNotifier>

#include <libudev.h>

namespace namido::media {

namespace {

QHash<QString, QString> propertiesOf(udev_device* device) {
    QHash<QString, QString> properties;
    udev_list_entry* entry = nullptr;
    // The list and its strings belong to the device; copying them lets the hash outlive the unref
    // that the callers do next.
    udev_list_entry_foreach(entry, udev_device_get_properties_list_entry(device)) {
        const char* value = udev_list_entry_get_value(entry);
        properties.insert(QString::fromUtf8(udev_list_entry_get_name(entry)),
                          QString::fromUtf8(value ? value : ""));
    }
    return properties;
}

bool isOpticalDrive(const QHash<QString, QString>& properties) {
    return properties.value(QStringLiteral("ID_CDROM")) == QLatin1String("1");
}

bool holdsDvd(const QHash<QString, QString>& properties) {
    return properties.value(QStringLiteral("ID_CDROM_MEDIA_DVD")) == QLatin1String("1");
}

} // namespace

QString chooseDvdDevice(const QList<OpticalDrive>& drives,
                        const std::function<bool(const QString&)>& exists) {
    for (const OpticalDrive& drive : drives) {
        if (holdsDvd(drive.properties))
            return drive.node;
    }
    const QString dvd = QStringLiteral("/dev/dvd");
    return exists(dvd) ? dvd : QStringLiteral("/dev/sr0");
}

QString defaultDvdDevice() {
    return chooseDvdDevice(opticalDrives(),
                           [](const QString& path) { return QFileInfo::exists(path); });
}

QList<OpticalDrive> opticalDrives() {
    QList<OpticalDrive> drives;
    udev* context = udev_new();
    if (!context)
        return drives;
    udev_enumerate* enumerate = udev_enumerate_new(context);
    udev_enumerate_add_match_subsystem(enumerate, "block");
    udev_enumerate_add_match_property(enumerate, "ID_CDROM", "1");
    udev_enumerate_scan_devices(enumerate);
    udev_list_entry* entry = nullptr;
    udev_list_entry_foreach(entry, udev_enumerate_get_list_entry(enumerate)) {
        udev_device* device =
            udev_device_new_from_syspath(context, udev_list_entry_get_name(entry));
        if (!device)
            continue;
        if (const char* node = udev_device_get_devnode(device))
            drives.append({QString::fromUtf8(node), propertiesOf(device)});
        udev_device_unref(device);
    }
    udev_enumerate_unref(enumerate);
    udev_unref(context);
    return drives;
}

// udev announces a disc going or coming as a "change" of the drive, whose
// ID_CDROM_MEDIA property is then present exactly while a disc is in.
std::optional<DiscChange> discChangeOf(const QString& action,
                                       const QHash<QString, QString>& properties) {
    if (action != QLatin1String("change") || !isOpticalDrive(properties))
        return std::nullopt;
    return properties.value(QStringLiteral("ID_CDROM_MEDIA")) == QLatin1String("1")
               ? DiscChange::Inserted
               : DiscChange::Ejected;
}

DiscMonitor::DiscMonitor(QObject* parent) : QObject(parent) {
    udev_ = udev_new();
    if (!udev_)
        return;
    monitor_ = udev_monitor_new_from_netlink(udev_, "udev");
    if (!monitor_)
        return;
    udev_monitor_filter_add_match_subsystem_devtype(monitor_, "block", "disk");
    if (udev_monitor_enable_receiving(monitor_) < 0)
        return;
    notifier_ =
        std::make_unique<QSocketNotifier>(udev_monitor_get_fd(monitor_), QSocketNotifier::Read);
    connect(notifier_.get(), &QSocketNotifier::activated, this, &DiscMonitor::readEvents);
}

DiscMonitor::~DiscMonitor() {
    // The notifier goes first, since releasing the monitor closes the descriptor it watches.
    notifier_.reset();
    if (monitor_)
        udev_monitor_unref(monitor_);
    if (udev_)
        udev_unref(udev_);
}

void DiscMonitor::readEvents() {
    while (udev_device* device = udev_monitor_receive_device(monitor_)) {
        const char* action = udev_device_get_action(device);
        const char* node = udev_device_get_devnode(device);
        const std::optional<DiscChange> change =
            discChangeOf(QString::fromUtf8(action ? action : ""), propertiesOf(device));
        const QString nodePath = QString::fromUtf8(node ? node : "");
        udev_device_unref(device);
        if (change)
            emit changed(nodePath, *change);
    }
}

} // namespace namido::media
