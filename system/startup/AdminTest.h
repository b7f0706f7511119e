#pragma once
// "Running as administrator" on Linux: the right to read a volume's raw block device.
#include "CmdLine.h"
#include "DriveList.h"

#include <vector>

namespace tarvelo {

// True at once for the elevated relaunch (switch --runningas, when trusted); otherwise true
// when the effective user is root or the test device can be opened for reading.
bool IsRunningAsAdmin(const TCmdLine& cmd, bool trustRelaunchSwitch, const std::vector<TDriveItem>& drives);
bool IsRunningAsAdmin(const TCmdLine& cmd, bool trustRelaunchSwitch);

// The device whose opening decides: the first disk that could be read through its MFT, else
// the first fixed disk, else the first image read through its MFT; empty when there is none.
QString AdminTestDevice(const std::vector<TDriveItem>& drives);

}  // namespace tarvelo
