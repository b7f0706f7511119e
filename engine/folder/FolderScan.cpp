// Folder scans by directory listing. The tree is walked depth first in listing order, every
// folder listed completely before any of its subfolders is entered; record numbers are handed
// out in that order. Helper threads list ahead of the walk without changing its order.
#include "FolderScan.h"

#include <algorithm>
#include <chrono>
#include <thread>
#include <vector>

#include "DateTime.h"
#include "EngineError.h"
#include "FolderLookAhead.h"
#include "NtfsLayout.h"
#include "TextConv.h"
#include "platform/Cpu.h"
#include "platform/File.h"
#include "platform/FileStatus.h"
#include "platform/Memory.h"
#include "platform/Paths.h"

namespace tarvelo {

namespace {
constexpr unsigned MaxHelpers = 8;

// The helpers list into buffers of their own threads' heaps, which the walk frees; the C
// library keeps such pages until told otherwise, so that they would add up to the most the
// look-ahead ever held. Every so many entries they go back to the system, but at most a
// twentieth of the walk's time goes to it: in a process with a large heap of its own (the
// window's) one trim takes milliseconds.
class TFreedMemoryTrim {
public:
  void After(size_t entries) {
    if (entries < NextAt) return;
    const auto start = std::chrono::steady_clock::now();
    if (start < NotBefore) return;
    ReleaseFreedMemory();
    const auto done = std::chrono::steady_clock::now();
    NextAt = entries + Every;
    NotBefore = done + 19 * (done - start);
  }

private:
  static constexpr size_t Every = 8192;
  size_t NextAt = Every;
  std::chrono::steady_clock::time_point NotBefore;
};

unsigned HelperCount() {
  const unsigned cores = AvailableCpus();
  return cores > 1 ? std::min(cores - 1, MaxHelpers) : 0;
}

struct TSubfolder {
  TFileEntry* Entry;
  TFolderNode* Node;
};

// A listed folder whose subfolders are being walked. Frames are reused from one folder to the
// next, so their lists keep their storage.
struct TFrame {
  TFolderNode* Node = nullptr;
  double Share = 0;
  std::vector<TSubfolder> Subfolders;
  size_t Next = 0;
};

// The walk with an explicit stack, so that no depth of folders exhausts the thread's stack.
class TFolderWalk {
public:
  TFolderWalk(TFileTable& table, const std::atomic<bool>& cancelled, const TProgressEvent& onProgress,
              const std::string& path, const TListingRules& rules, uint64_t rootDevice)
      : Files(table),
        Cancelled(cancelled),
        OnProgress(onProgress),
        LookAhead(path, HelperCount(), &rules, rootDevice) {}
  void Run(TFileEntry* folder, double share);

private:
  void Enter(TFileEntry* folder, TFolderNode* node, double share);
  void Leave();
  void MarkNotScanned(TFileEntry* folder) {
    folder->Flags |= FlagNotScanned;
    ++Files.NotScannedFolders;
  }
  TFileEntry* AddItem(TFileEntry* folder, const TFolderListing& listing, const TListedItem& item);
  void MarkLeftOut(TFileEntry* entry, const TFolderListing& listing, const TListedItem& item, size_t& otherAt);
  void Report() {
    if (OnProgress) OnProgress(static_cast<int>(100 * Progress), FilesSeen, FoldersSeen);
  }

  TFileTable& Files;
  const std::atomic<bool>& Cancelled;
  const TProgressEvent& OnProgress;
  TFolderLookAhead LookAhead;
  std::vector<TFrame> Frames;
  size_t Depth = 0;
  uint64_t NextRecord = ntfs::records::FirstUser;
  TFreedMemoryTrim Trim;
  double Progress = 0;  // summed shares of the finished folders without subfolders
  uint64_t FilesSeen = 0;
  uint64_t FoldersSeen = 0;
};

void TFolderWalk::Run(TFileEntry* folder, double share) {
  if (Cancelled) return MarkNotScanned(folder);
  Enter(folder, LookAhead.Root(), share);
  while (Depth > 0) {
    TFrame& top = Frames[Depth - 1];
    if (top.Next < top.Subfolders.size()) {
      if (!Cancelled) {
        const TSubfolder next = top.Subfolders[top.Next++];
        Enter(next.Entry, next.Node, top.Share / top.Subfolders.size());
        continue;
      }
      // The folders a cancel leaves unlisted are gaps in the results, not empty folders.
      while (top.Next < top.Subfolders.size()) MarkNotScanned(top.Subfolders[top.Next++].Entry);
    }
    if (top.Subfolders.empty()) {
      Progress += top.Share;
      Report();
    }
    Leave();
    if (Depth > 0) Report();  // the parent, after each subfolder
  }
}

void TFolderWalk::Enter(TFileEntry* folder, TFolderNode* node, double share) {
  const TFolderListing& listing = LookAhead.Take(node);
  Trim.After(Files.Entries.size());
  if (listing.Error) {
    // A scan whose root cannot be read has no result; a folder below it stays without contents.
    if (node == LookAhead.Root())
      throw TEngineError("Could not read the folder " + node->Name + ": " + listing.Error.Text());
    ++Files.UnreadableFolders;
    folder->Flags |= FlagUnreadable;
    Files.UnreadableReasons.emplace(folder, listing.Error.Text());
  }
  if (Depth == Frames.size()) Frames.emplace_back();
  TFrame& frame = Frames[Depth++];
  frame.Node = node;
  frame.Share = share;
  frame.Subfolders.clear();
  frame.Next = 0;
  size_t entered = 0, otherAt = 0;
  size_t linkAt = 0;
  for (const TListedItem& item : listing.Items) {
    TFileEntry* entry = AddItem(folder, listing, item);
    if (linkAt < listing.Links.size() && listing.Links[linkAt].Index == &item - listing.Items.data()) {
      const TFolderListing::TLinkItem& link = listing.Links[linkAt++];
      if (Files.CollectLinks) Files.LinkIdentities.emplace(entry, TLinkIdentity{link.Device, link.Inode});
    }
    if (item.Enter) frame.Subfolders.push_back({entry, listing.Subfolders[entered++]});
    else if (item.LeftOut != TLeftOut::No) MarkLeftOut(entry, listing, item, otherAt);
  }
}

void TFolderWalk::MarkLeftOut(TFileEntry* entry, const TFolderListing& listing, const TListedItem& item,
                              size_t& otherAt) {
  entry->Flags |= FlagExcluded;
  entry->SetSize(0);
  if (item.LeftOut == TLeftOut::Excluded) {
    ++Files.ExcludedItems;
    return;
  }
  // The listing names its mounts in item order.
  const size_t index = static_cast<size_t>(&item - listing.Items.data());
  while (otherAt < listing.OtherFileSystems.size() && listing.OtherFileSystems[otherAt].first < index) ++otherAt;
  const bool named = otherAt < listing.OtherFileSystems.size() && listing.OtherFileSystems[otherAt].first == index;
  Files.OtherFileSystems.emplace(entry, named ? listing.OtherFileSystems[otherAt].second : std::string());
}

void TFolderWalk::Leave() {
  // After a cancel the helpers may still be listing below this folder: stop them first.
  if (Cancelled) LookAhead.Stop();
  LookAhead.Leave(Frames[--Depth].Node);
}

TFileEntry* TFolderWalk::AddItem(TFileEntry* folder, const TFolderListing& listing, const TListedItem& item) {
  TEntryFields fields;
  fields.RecordNumber = NextRecord++;
  fields.ParentRef = folder->RecordNumber();
  fields.Parent = folder;
  fields.Flags = item.IsFolder ? FlagDirectory : 0;
  fields.Attributes = item.Attributes;
  fields.SetSize(item.Size);
  fields.Modified = item.Modified;
  fields.Name = listing.Names.data() + item.NameStart;
  fields.NameLength = item.NameLength;
  ++(item.IsFolder ? FoldersSeen : FilesSeen);
  TFileEntry* entry = Files.AddEntry(fields);
  if (Files.CollectDiskSizes && !item.IsFolder) Files.SetDiskSize(entry, item.DiskSize);
  return entry;
}
}  // namespace

TFolderScan::TFolderScan(std::u16string path, bool stayOnFileSystem, std::vector<std::u16string> exclude)
    : RootName(std::move(path)),
      Path(ToUtf8(RootName)),
      StayOnFileSystem(stayOnFileSystem),
      Exclude(std::move(exclude)) {}

void TFolderScan::Fill(TFileTable& table, const std::atomic<bool>& cancelled, const TProgressEvent& onProgress) {
  table.PathSeparator = LocalPathSeparator;
  TEntryFields root;
  root.RecordNumber = ntfs::records::Root;
  root.Flags = FlagDirectory;
  root.Modified = DateTime1601;  // unknown until the totals raise it to the newest file's
  root.Name = RootName.data();
  root.NameLength = static_cast<uint16_t>(RootName.size());
  table.AllocationUnit = FileSystemBlockSize(Path);
  table.RootIdentity = TRootIdentity::Of(Path);
  TFileEntry* top = table.AddEntry(root);
  table.DiskSizesKnown = table.CollectDiskSizes;
  table.LinksKnown = table.CollectLinks;
  const TListingRules rules(StayOnFileSystem, TExclusions(Exclude, LocalPathSeparator));
  TFolderWalk(table, cancelled, onProgress, Path, rules, StatPath(Path).Device).Run(top, 1.0);
  // Another folder at the path now: which one was listed is unknown, so no action may trust it.
  if (!table.RootIdentity.SameAs(StatPath(Path))) table.RootIdentity = {};
}

}  // namespace tarvelo
