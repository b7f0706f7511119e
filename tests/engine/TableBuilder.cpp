/*
 * Makes a file table without a scan: every maker goes through Add, which fills a TEntryFields and
 * has the engine store the entry, so a parent must exist before its children.
 */
#include "TableBuilder.h"

#include "RecordBuilder.h"

namespace tarvelo::test {

TTable::TTable() : Files(TNTFS_FILES::CreateForFile(WriteDump("empty.MFT", {}).string())) {}

TFileEntry* TTable::Add(TFileEntry* parent, const std::u16string& name, bool folder, uint64_t size, double modified) {
  TEntryFields fields;
  // Without a parent the entry takes record 5, the NTFS root directory's number; the others count
  // up from 24, past the records NTFS reserves.
  fields.RecordNumber = parent ? Next++ : 5;
  fields.ParentRef = parent ? parent->RecordNumber() : 0;
  fields.Parent = parent;
  fields.Flags = folder ? (FlagInUse | FlagDirectory) : FlagInUse;
  fields.Name = name.c_str();
  fields.NameLength = static_cast<uint16_t>(name.size());
  fields.SetSize(size);
  fields.Modified = modified;
  return Files->AddEntry(fields);
}

TFileEntry* TTable::Root(const std::u16string& name) { return Add(nullptr, name, true, 0, 0.0); }
TFileEntry* TTable::Folder(TFileEntry* parent, const std::u16string& name, double modified) {
  return Add(parent, name, true, 0, modified);
}
TFileEntry* TTable::File(TFileEntry* parent, const std::u16string& name, uint64_t size, double modified) {
  return Add(parent, name, false, size, modified);
}

}  // namespace tarvelo::test
