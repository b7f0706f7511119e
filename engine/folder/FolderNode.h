#pragma once
// A folder known to the folder scan: made when its parent is listed, recycled when the walk has
// left it. Parent, Depth, Index, Name and Device are fixed when it is made; the rest changes under the
// look-ahead's lock only.
#include <cstdint>
#include <exception>
#include <memory>
#include <string>

#include "FolderListing.h"
#include "platform/Folder.h"

namespace tarvelo {

struct TFolderNode {
  enum class TState : uint8_t { Waiting, Listing, Listed, Taken };

  TFolderNode* Parent = nullptr;
  uint32_t Depth = 0;
  uint32_t Index = 0;             // among the parent's entered subfolders
  std::string Name;               // the name's bytes; the root's is its path
  uint64_t Device = 0;            // of its file system, as its parent's listing saw it
  TFolderHandle Handle;           // kept open for opening its subfolders
  uint32_t HandleUsers = 0;       // subfolders still to be opened through Handle, and opens under way
  TFolderNode* Anchor = nullptr;  // while it is listed: the ancestor it is opened from
  TState State = TState::Waiting;
  std::unique_ptr<TFolderListing> Listing;  // from being listed until taken
  std::exception_ptr Error;
};

}  // namespace tarvelo
