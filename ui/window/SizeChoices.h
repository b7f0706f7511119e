#pragma once
// The Options menu's choice of the measure that sums, sorts, shares and bars use: the files'
// lengths (apparent sizes, the default) or the space they take on disk. Its checked states are
// kept with the other options' states.
#include <QAction>
#include <QActionGroup>
#include <QHeaderView>
#include <QMenu>
#include <QObject>

namespace tarvelo {

class TSizeChoices : public QObject {
  Q_OBJECT
public:
  TSizeChoices(QWidget* window, QMenu* options);

  bool OnDisk() const { return actSizesOnDisk->isChecked(); }

  QAction* actSizesApparent;
  QAction* actSizesOnDisk;
  QAction* actLinksOnce;  // Count hard links once
};

// A view sorted by size stays sorted by the measure in use when it changes: by Size on Disk
// (diskColumn) on disk, by Size for apparent sizes, in the same direction. Each column sorts
// by the figure it shows.
void FollowMeasureInSort(QHeaderView* header, int diskColumn, bool onDisk);

}  // namespace tarvelo
