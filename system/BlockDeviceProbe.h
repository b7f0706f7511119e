#pragma once
// Facts about a block device that the mount table lacks: whether its disk is removable
// (/sys/block/<disk>/removable) and the file system type and label that udev detected.
#include "DriveList.h"

namespace tarvelo {

// Empty facts when the path is no block device or nothing can be read.
TBlockDeviceInfo ProbeBlockDevice(const QString& devicePath);
// "\x20"-style escapes of the udev database, as in its ID_FS_LABEL_ENC entries.
QString DecodeUdevText(const QString& text);

}  // namespace tarvelo
