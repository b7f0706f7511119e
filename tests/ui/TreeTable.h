#pragma once
// File tables made by hand for the tree's model and painting tests: entries added as a scan
// would, then totals, tree order and the nodes, as the scan's thread makes them.
#include "ScanEngine.h"
#include "TreeModel.h"
#include "TreeOrder.h"

#include <memory>
#include <string>

namespace tarvelo {

class TTreeTable {
public:
  explicit TTreeTable(std::u16string rootName = u"C:")
      : Engine(TNTFS_FILES::CreateForFolder(rootName)), RootName(std::move(rootName)) {
    Engine->PathSeparator = u'\\';  // paths as a dump's
  }

  TFileEntry* Root(uint32_t attributes = 0) { return Add(nullptr, RootName, true, 0, 0, attributes); }
  TFileEntry* Folder(TFileEntry* parent, const std::u16string& name, uint32_t attributes = 0, double modified = 1) {
    return Add(parent, name, true, 0, modified, attributes);
  }
  TFileEntry* File(TFileEntry* parent, const std::u16string& name, uint64_t size, double modified = 1,
                   uint32_t attributes = 0) {
    return Add(parent, name, false, size, modified, attributes);
  }

  // Totals, tree order and the nodes, sorted by column (descending unless told).
  TFolderModel Nodes(int column = colSize, bool descending = true) {
    Engine->ComputeTotals(false);
    SortTreeOrder(Engine->Entries);
    TFolderModel nodes;
    nodes.Build(Engine->Entries, Engine->Directories.Find(5));
    nodes.Sort(column, descending);
    return nodes;
  }
  // The same, kept here for a tree model to show (it refers to the model, as to the scan's).
  TFolderModel* Folders(int column = colSize, bool descending = true) {
    Shown = Nodes(column, descending);
    return &Shown;
  }

  // The record number the next entry gets (then one more for each).
  void NumberNext(uint64_t number) { Next = number; }

  std::unique_ptr<TNTFS_FILES> Engine;

private:
  TFolderModel Shown;
  TFileEntry* Add(TFileEntry* parent, const std::u16string& name, bool folder, uint64_t size, double modified,
                  uint32_t attributes) {
    TEntryFields fields;
    fields.RecordNumber = parent ? Next++ : 5;
    fields.ParentRef = parent ? parent->RecordNumber() : 0;
    fields.Parent = parent;
    fields.Flags = folder ? FlagDirectory : 0;
    fields.Attributes = attributes | (folder ? 0x10 : 0);
    fields.Name = name.c_str();
    fields.NameLength = static_cast<uint16_t>(name.size());
    fields.SetSize(size);
    fields.Modified = modified;
    return Engine->AddEntry(fields);
  }
  std::u16string RootName;
  uint64_t Next = 24;
};

// The names of a node's children in row order, as the Folder column shows them.
inline QStringList ChildTexts(const TTreeModel& model, const QModelIndex& parent) {
  QStringList texts;
  for (int row = 0; row < model.rowCount(parent); ++row) texts << model.index(row, 0, parent).data().toString();
  return texts;
}

}  // namespace tarvelo
