#pragma once
// One folder's listing in the form the folder scan takes into the table: the items in listing
// order with UTF-16 names, and the subfolders that the scan enters. Listings are read on helper
// threads and handed to the scan, so they own all their data.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "platform/Folder.h"

namespace tarvelo {

struct TFolderNode;
class TListingRules;

// Why an item of a listing is not in the results as the listing found it.
enum class TLeftOut : uint8_t {
  No,
  Excluded,        // an exclusion names it: a file without its size, a folder not entered
  OtherFileSystem  // a folder on which another file system is mounted, not entered
};

struct TListedItem {
  uint64_t Size = 0;
  uint64_t DiskSize = 0;
  double Modified = 0;
  uint32_t Attributes = 0;
  uint32_t NameStart = 0;  // in TFolderListing::Names
  uint16_t NameLength = 0;
  bool IsFolder = false;
  bool Enter = false;  // a folder that is not a link nor left out: its contents are listed too
  TLeftOut LeftOut = TLeftOut::No;
};

struct TFolderListing {
  std::vector<TListedItem> Items;
  std::u16string Names;
  std::string EnterNames;                // the bytes of the entered folders' names, each followed by a 0
  std::vector<uint64_t> EnterDevices;    // the entered folders' devices, in the same order
  std::vector<TFolderNode*> Subfolders;  // the entered folders, in listing order
  // The items left out as OtherFileSystem, by index in Items, with the file system's type.
  std::vector<std::pair<uint32_t, std::string>> OtherFileSystems;
  // The files of several names, by index in Items, with their device and inode (few: kept
  // aside, so that every item does not carry them).
  struct TLinkItem {
    uint32_t Index;
    uint64_t Device, Inode;
  };
  std::vector<TLinkItem> Links;
  // Why the folder could not be listed, or not completely: no items, or those read until then.
  TOsError Error;

  void Clear();
  size_t Bytes() const;  // the memory it holds
};

// Where the listed folder lies: its device, and its path with the separator its items' names
// follow (only when the exclusions test paths; empty otherwise).
struct TListedFolder {
  uint64_t Device = 0;
  std::u16string PathPrefix;
};

// Reads the open folder into listing; a closed handle is a folder that could not be opened, for
// the reason in openError. rules decide what is left out.
void ReadFolderListing(const TFolderHandle& folder, TOsError openError, TFolderListing& listing,
                       const TListingRules& rules, const TListedFolder& where);

}  // namespace tarvelo
