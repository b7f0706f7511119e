/*
 * Turns the entries that ListFolder reports into a TFolderListing. Each one's name goes into the
 * shared buffer first, because the exclusions are tested on its UTF-16 form; folders still to be
 * entered then add their name bytes and device, in step, for the look-ahead to make nodes from.
 */
#include "FolderListing.h"

#include "DateTime.h"
#include "ListingRules.h"
#include "TextConv.h"

namespace tarvelo {

namespace {
class TListingFiller final : public TListingSink {
public:
  TListingFiller(TFolderListing& listing, const TListingRules& rules, const TListedFolder& where)
      : Listing(listing), Rules(rules), Where(where) {}

  void Add(const TListingEntry& e) override {
    TListedItem item;
    item.Size = e.Size;
    item.DiskSize = e.DiskSize;
    // The index is the one this item gets at the end, so Links ascend by index and the walk can
    // follow them with a single cursor.
    if (e.LinkInode) Listing.Links.push_back({static_cast<uint32_t>(Listing.Items.size()), e.LinkDevice, e.LinkInode});
    item.Modified = FileTimeToDateTime(e.FileTime);
    item.Attributes = e.Attributes;
    // An offset, since Names may reallocate as it grows: after 5 units, a name of 2 gets start 5
    // and length 2.
    item.NameStart = static_cast<uint32_t>(Listing.Names.size());
    AppendUtf16(Listing.Names, e.Name);
    item.NameLength = static_cast<uint16_t>(Listing.Names.size() - item.NameStart);
    item.IsFolder = e.IsFolder;
    if (!Rules.Exclusions().Empty() && IsExcluded(item)) item.LeftOut = TLeftOut::Excluded;
    item.Enter = e.IsFolder && !e.IsLink && item.LeftOut == TLeftOut::No;
    if (item.Enter) {
      // Asked only for folders not excluded already, so an excluded mount counts as Excluded.
      if (const std::string* type = Rules.NotEntered(e, Where.Device)) {
        item.Enter = false;
        item.LeftOut = TLeftOut::OtherFileSystem;
        Listing.OtherFileSystems.emplace_back(static_cast<uint32_t>(Listing.Items.size()), *type);
      }
    }
    if (item.Enter) {
      Listing.EnterNames.append(e.Name).push_back('\0');
      Listing.EnterDevices.push_back(e.Device);
    }
    Listing.Items.push_back(item);
  }

private:
  // Tests the bare name first and builds the full path only when some pattern needs it.
  bool IsExcluded(const TListedItem& item) {
    const std::u16string_view name(Listing.Names.data() + item.NameStart, item.NameLength);
    if (Rules.Exclusions().MatchesName(name)) return true;
    if (!Rules.Exclusions().HasPathPatterns()) return false;
    Path.assign(Where.PathPrefix).append(name);
    return Rules.Exclusions().MatchesPath(Path);
  }

  TFolderListing& Listing;
  const TListingRules& Rules;
  const TListedFolder& Where;
  std::u16string Path;
};
}  // namespace

void TFolderListing::Clear() {
  Items.clear();
  Names.clear();
  EnterNames.clear();
  EnterDevices.clear();
  Subfolders.clear();
  OtherFileSystems.clear();
  Links.clear();
  Error = {};
}

// Counts capacity, so a cleared buffer still weighs what it holds. The look-ahead adds this figure
// and later subtracts it anew, so a listing must not grow in between.
size_t TFolderListing::Bytes() const {
  return Items.capacity() * sizeof(TListedItem) + Names.capacity() * sizeof(char16_t) + EnterNames.capacity() +
         EnterDevices.capacity() * sizeof(uint64_t) + Subfolders.capacity() * sizeof(TFolderNode*);
}

void ReadFolderListing(const TFolderHandle& folder, TOsError openError, TFolderListing& listing,
                       const TListingRules& rules, const TListedFolder& where) {
  listing.Clear();
  // Stands when the handle is closed; otherwise the result of ListFolder replaces it.
  listing.Error = openError;
  if (folder.IsOpen()) {
    TListingFiller filler(listing, rules, where);
    listing.Error = ListFolder(folder, filler);
  }
}

}  // namespace tarvelo
