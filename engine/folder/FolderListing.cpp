#include "FolderListing.h"

#include "DateTime.h"
#include "TextConv.h"

namespace tarvelo {

namespace {
class TListingFiller final : public TListingSink {
public:
  TListingFiller(TFolderListing& listing, bool stayOnFileSystem)
      : Listing(listing), StayOnFileSystem(stayOnFileSystem) {}

  void Add(const TListingEntry& e) override {
    TListedItem item;
    item.Size = e.Size;
    item.Modified = FileTimeToDateTime(e.FileTime);
    item.Attributes = e.Attributes;
    item.NameStart = static_cast<uint32_t>(Listing.Names.size());
    AppendUtf16(Listing.Names, e.Name);
    item.NameLength = static_cast<uint16_t>(Listing.Names.size() - item.NameStart);
    item.IsFolder = e.IsFolder;
    item.Enter = e.IsFolder && !e.IsLink && !(StayOnFileSystem && e.IsMountRoot);
    if (item.Enter) Listing.EnterNames.append(e.Name).push_back('\0');
    Listing.Items.push_back(item);
  }

private:
  TFolderListing& Listing;
  bool StayOnFileSystem;
};
}  // namespace

void TFolderListing::Clear() {
  Items.clear();
  Names.clear();
  EnterNames.clear();
  Subfolders.clear();
  Error = {};
}

size_t TFolderListing::Bytes() const {
  return Items.capacity() * sizeof(TListedItem) + Names.capacity() * sizeof(char16_t) + EnterNames.capacity() +
         Subfolders.capacity() * sizeof(TFolderNode*);
}

void ReadFolderListing(const TFolderHandle& folder, TOsError openError, TFolderListing& listing,
                       bool stayOnFileSystem) {
  listing.Clear();
  listing.Error = openError;
  if (folder.IsOpen()) {
    TListingFiller filler(listing, stayOnFileSystem);
    listing.Error = ListFolder(folder, filler);
  }
}

}  // namespace tarvelo
