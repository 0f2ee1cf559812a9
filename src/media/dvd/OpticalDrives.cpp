/*
 * Finds optical drives through udev and watches one of them for discs. Devices are reduced to a
 * node and a table of properties, on which holdsDvdVideo and discChangeOf decide without calling
 * udev. opticalDrives takes a snapshot from which chooseDvdDevice picks, while DiscMonitor keeps a
 * udev monitor open and has a socket notifier run readEvents. The notifier needs a running event
 * loop on the monitor's thread.
 */
#include "media/dvd/OpticalDrives.h"

#include "unicode/NativePaths.h"

#include <QFileInfo>
#include <QSocketNotifier>

#include <libudev.h>

namespace namido::media {

namespace {

QHash<QString, QString> propertiesOf(udev_device* device) {
    QHash<QString, QString> properties;
    udev_list_entry* entry = nullptr;
    udev_list_entry_foreach(entry, udev_device_get_properties_list_entry(device)) {
        // A property without a value is stored as an empty string, so its key is still found.
        const char* value = udev_list_entry_get_value(entry);
        properties.insert(QString::fromUtf8(udev_list_entry_get_name(entry)),
                          QString::fromUtf8(value ? value : ""));
    }
    return properties;
}

// A device node is a file name: its bytes, whatever they are.
QString nodeOf(udev_device* device) {
    const char* node = udev_device_get_devnode(device);
    // A device without a node yields an empty string, which opticalDrives leaves out and
    // discChangeOf never matches.
    return node ? PathFromNative(node) : QString();
}

bool isOpticalDrive(const QHash<QString, QString>& properties) {
    // A missing property reads as an empty string and so counts as no.
    return properties.value(QStringLiteral("ID_CDROM")) == QLatin1String("1");
}

bool holdsDisc(const QHash<QString, QString>& properties) {
    return properties.value(QStringLiteral("ID_CDROM_MEDIA")) == QLatin1String("1");
}

} // namespace

// udev's cdrom_id names each kind of DVD ID_CDROM_MEDIA_DVD, ..._DVD_R,
// ..._DVD_PLUS_RW and so on; blkid adds the file system.
bool holdsDvdVideo(const QHash<QString, QString>& properties) {
    if (!holdsDisc(properties) ||
        properties.value(QStringLiteral("ID_CDROM_MEDIA_STATE")) == QLatin1String("blank"))
        return false;
    const QString fileSystem = properties.value(QStringLiteral("ID_FS_TYPE"));
    if (fileSystem != QLatin1String("udf") && fileSystem != QLatin1String("iso9660"))
        return false;
    // The kind of DVD is part of the key, hence the search by prefix: ID_CDROM_MEDIA_DVD_PLUS_RW
    // set to 1 matches. The hash has no fixed order, which does not matter as one match is enough.
    for (auto property = properties.cbegin(); property != properties.cend(); ++property) {
        if (property.key().startsWith(QLatin1String("ID_CDROM_MEDIA_DVD")) &&
            property.value() == QLatin1String("1"))
            return true;
    }
    return false;
}

QString chooseDvdDevice(const QList<OpticalDrive>& drives,
                        const std::function<bool(const QString&)>& exists) {
    for (const OpticalDrive& drive : drives) {
        if (holdsDvdVideo(drive.properties))
            return drive.node;
    }
    const QString dvd = QStringLiteral("/dev/dvd");
    // The last resort is returned without asking exists, so the caller gets a path in any case.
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
        // A drive can vanish between the scan and this lookup; it is then skipped.
        if (!device)
            continue;
        if (const QString node = nodeOf(device); !node.isEmpty())
            drives.append({node, propertiesOf(device)});
        udev_device_unref(device);
    }
    // The list entries belong to the enumeration, so it is released only after the loop.
    udev_enumerate_unref(enumerate);
    udev_unref(context);
    return drives;
}

// udev announces a disc going or coming as a "change" of the drive, whose
// ID_CDROM_MEDIA property is then present exactly while a disc is in.
std::optional<DiscChange> discChangeOf(const QString& drive, const QString& node,
                                       const QString& action,
                                       const QHash<QString, QString>& properties) {
    // The test for an empty drive is needed because a device without a node would otherwise equal
    // it.
    if (drive.isEmpty() || node != drive || action != QLatin1String("change") ||
        !isOpticalDrive(properties))
        return std::nullopt;
    // No earlier state is kept: each change event of an empty drive counts as an ejection, even if
    // no disc was in before.
    if (!holdsDisc(properties))
        return DiscChange::Ejected;
    if (holdsDvdVideo(properties))
        return DiscChange::Inserted;
    // A disc of another kind, such as an audio CD, is neither an ejection nor an insertion.
    return std::nullopt;
}

DiscMonitor::DiscMonitor(const QString& drive, QObject* parent) : QObject(parent), drive_(drive) {
    udev_ = udev_new();
    // If any setup step fails, the object stays usable but silent: without a notifier, changed is
    // never emitted.
    if (!udev_)
        return;
    // The "udev" source delivers events after the rules have run, so the ID_CDROM properties are
    // already filled in; "kernel" would deliver them earlier.
    monitor_ = udev_monitor_new_from_netlink(udev_, "udev");
    if (!monitor_)
        return;
    // Set before receiving starts, so that unrelated events do not queue up; "disk" leaves out
    // partitions.
    udev_monitor_filter_add_match_subsystem_devtype(monitor_, "block", "disk");
    if (udev_monitor_enable_receiving(monitor_) < 0)
        return;
    notifier_ =
        std::make_unique<QSocketNotifier>(udev_monitor_get_fd(monitor_), QSocketNotifier::Read);
    connect(notifier_.get(), &QSocketNotifier::activated, this, &DiscMonitor::readEvents);
}

DiscMonitor::~DiscMonitor() {
    // Goes first, because it watches a descriptor that belongs to the monitor and is closed with
    // it.
    notifier_.reset();
    if (monitor_)
        udev_monitor_unref(monitor_);
    if (udev_)
        udev_unref(udev_);
}

void DiscMonitor::readEvents() {
    // Drains the queue until nothing is received, as one activation can stand for several events.
    while (udev_device* device = udev_monitor_receive_device(monitor_)) {
        const char* action = udev_device_get_action(device);
        const std::optional<DiscChange> change = discChangeOf(
            drive_, nodeOf(device), QString::fromUtf8(action ? action : ""), propertiesOf(device));
        // Node and properties were copied into Qt types, so the device can go before the signal is
        // emitted.
        udev_device_unref(device);
        if (change)
            emit changed(*change);
    }
}

} // namespace namido::media
