#pragma once
// The columns and data roles of the statistics page's two lists (types and ages).
#include <Qt>

namespace tarvelo {

// The types list; the ages list has Period (as Name), Files, Size and Share.
enum TTypesColumn { tcName, tcKind, tcFiles, tcSize, tcShare, tcLargest, TypesColumnCount };
enum TAgesColumn { acPeriod, acFiles, acSize, acShare, AgesColumnCount };

enum TStatsRole {
  SortRole = Qt::UserRole + 1,  // what the column sorts by
  SizeRole,                     // bytes (the size column formats them in the chosen unit)
  ShareRole,                    // 0 to 1 of the statistics' total
  CategoryRole,                 // int(TFileCategory) of a kind's row and of its extensions'
  ExtensionRole,                // an extension row's extension as shown; empty for none; none for kinds
  GroupRole,                    // true for a kind's row (types) and a group's row (ages)
};

}  // namespace tarvelo
