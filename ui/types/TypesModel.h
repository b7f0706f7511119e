#pragma once
// The rows of the statistics page: extensions under foldable rows of their kind (or a flat list
// of extensions), and the ages by year and by month. Plain item models; the delegate formats
// sizes and draws the shares.
#include "FileStatistics.h"

#include <QStandardItemModel>

namespace tarvelo {

// What a build of the statistics hands to the page: the tables and, per type row, the largest
// file's full path (built on the build's thread).
struct TStatisticsResult {
  TFileStatistics Statistics;
  std::vector<QString> LargestPaths;  // by index of Statistics.Types
  size_t DistinctTypes = 0;           // Statistics.Types may hold only the largest of them
};

class TTypesModel : public QStandardItemModel {
  Q_OBJECT
public:
  explicit TTypesModel(QObject* parent = nullptr);
  // Rows for the result: grouped under kinds, or flat; in the statistics' order (largest first).
  void SetRows(const TStatisticsResult& result, bool grouped);
  void Clear();
};

class TAgesModel : public QStandardItemModel {
  Q_OBJECT
public:
  explicit TAgesModel(QObject* parent = nullptr);
  void SetRows(const TFileStatistics& statistics);
  void Clear();
};

}  // namespace tarvelo
