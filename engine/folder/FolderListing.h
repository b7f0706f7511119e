#pragma once
// One folder's listing in the form the folder scan takes into the table: the items in listing
// order with UTF-16 names, and the subfolders that the scan enters. Listings are read on helper
// threads and handed to the scan, so they own all their data.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/Folder.h"

namespace tarvelo {

struct TFolderNode;

struct TListedItem {
  uint64_t Size = 0;
  double Modified = 0;
  uint32_t Attributes = 0;
  uint32_t NameStart = 0;  // in TFolderListing::Names
  uint16_t NameLength = 0;
  bool IsFolder = false;
  bool Enter = false;  // a folder that is not a link (nor a mount, if asked): its contents are listed too
};

struct TFolderListing {
  std::vector<TListedItem> Items;
  std::u16string Names;
  std::string EnterNames;                // the bytes of the entered folders' names, each followed by a 0
  std::vector<TFolderNode*> Subfolders;  // the entered folders, in listing order
  // Why the folder could not be listed, or not completely: no items, or those read until then.
  TOsError Error;

  void Clear();
  size_t Bytes() const;  // the memory it holds
};

// Reads the open folder into listing; a closed handle is a folder that could not be opened, for
// the reason in openError.
// stayOnFileSystem: folders on which a file system is mounted are not entered.
void ReadFolderListing(const TFolderHandle& folder, TOsError openError, TFolderListing& listing,
                       bool stayOnFileSystem = false);

}  // namespace tarvelo
