#pragma once
// Walks the names of an entry's full path from the root down, with the joining rules of
// FullPath: one separator between names, none added after a root that already ends in one, and
// a drive root such as C: standing alone reads as C:\. A chain of parents that runs in a cycle
// is followed once around, from where the cycle closes.
#include <string>
#include <string_view>
#include <vector>

#include "FileEntry.h"

namespace tarvelo {

template <class OnName, class OnSeparator>
void WalkPath(const TFileEntry* entry, char16_t separator, OnName&& onName, OnSeparator&& onSeparator) {
  thread_local std::vector<const TFileEntry*> chain;
  chain.clear();
  // A second pointer at half the speed meets the first only inside a cycle.
  const TFileEntry* slow = entry;
  for (const TFileEntry* a = entry; a; a = a->Parent) {
    chain.push_back(a);
    if (chain.size() % 2 == 0) slow = slow->Parent;
    if (a->Parent && a->Parent == slow) break;
  }
  // Each name as UTF-16 for onName, which is done with it before the next one comes.
  thread_local std::u16string buffer;
  auto name = [](const TFileEntry* e) { return e->NameView().In(buffer); };
  const TNameView root = chain.back()->NameView();
  onName(name(chain.back()));
  const bool rootHasSeparator = !root.empty() && root.back() == separator;
  if (chain.size() == 1) {
    if (root.size() == 2 && root[1] == u':') onSeparator();
    return;
  }
  for (size_t i = chain.size() - 1; i-- > 0;) {
    if (i != chain.size() - 2 || !rootHasSeparator) onSeparator();
    onName(name(chain[i]));
  }
}

}  // namespace tarvelo
