#pragma once
// The names of synthetic files and folders: words, numbers, versions, camera names, hashes,
// GUIDs, dates, a few percent in other scripts, with the extensions of their kind of content.
#include <cstdint>

#include "Groups.h"
#include "Name.h"
#include "Random.h"

namespace tarvelo::synthetic {

// A file's name. `sequence` numbers the files of a camera folder (IMG_0001, IMG_0002, ...).
void MakeFileName(TRng& rng, TGroup group, uint64_t sequence, TName& out);
// A folder's name; the subfolders of a component store get long versioned names.
void MakeFolderName(TRng& rng, bool inComponentStore, TName& out);
// "stem (k).ext", as a second file of the same name is named.
void WithSuffix(const TName& name, uint32_t k, TName& out);
// At most `max` units, the extension kept.
void Shorten(TName& name, unsigned max);

// The 8.3 name NTFS gives a long name: false when the long name is itself a valid DOS name
// (one name of both namespaces); else `dos` gets the short name. `index` (the name's number in
// its folder) makes the short names of one folder distinct, as the checksum forms do.
bool MakeDosName(const TName& longName, uint32_t index, TName& dos);

}  // namespace tarvelo::synthetic
