#pragma once
// Finds the tree node of a path reported by the change notifications: the path is cut below
// the scan root and followed name by name through an index of each folder's children, made the
// second time an event reaches that folder (the first looks through the children once: most
// folders see one event, and a look costs less than building the index). The folders on the
// way have indexes of their subfolders alone. The files of a folder's file group are indexed with
// the folder's own children; the group node itself has no name to match. Names match exactly:
// "Report.txt" and "report.txt" are two files here. A cache of the last parent folder spares
// the walk for the runs of events that come from one folder.
#include "FolderModel.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace tarvelo {

// The part of path below root, without the separator between them; none when path is neither
// the root nor continues it at a separator.
std::optional<std::u16string_view> PathBelowRoot(std::u16string_view root, std::u16string_view path);

class TNodeLookup {
public:
  // The node at path, or NoNode. The nodes must be those the index was made for: Clear it
  // whenever the tree is built again or cleared.
  uint32_t FindNodeByPath(const TFolderModel& nodes, std::u16string_view root, std::u16string_view path);
  void Clear();

  size_t IndexedChildren() const { return Indexed; }
  size_t Bytes() const;

private:
  struct TSlot {
    uint32_t Hash;
    uint32_t Node;  // NoNode: empty
  };
  // One folder's children in an open-addressing table, at most three quarters full; none
  // before its second lookup.
  struct TIndex {
    std::unique_ptr<TSlot[]> Slots;
    uint32_t Mask = 0;
  };
  uint32_t FindChild(const TFolderModel& nodes, uint32_t folder, std::u16string_view name, bool foldersOnly);
  uint32_t FindFolder(const TFolderModel& nodes, std::u16string_view relative);
  void Build(const TFolderModel& nodes, uint32_t folder, bool foldersOnly, TIndex& index);

  std::unordered_map<uint32_t, TIndex> Indexes;        // by folder node: all its children
  std::unordered_map<uint32_t, TIndex> FolderIndexes;  // by folder node: its subfolders
  size_t Indexed = 0;
  size_t SlotCount = 0;
  std::u16string LastParentPath;  // below the root
  uint32_t LastParent = TFolderModel::NoNode;
};

}  // namespace tarvelo
