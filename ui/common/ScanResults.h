#pragma once
// What the views and commands read of the results on screen: the engine that holds their table,
// the folder model built from it, its root folder and where they came from. The scan controller
// keeps them; before a new scan replaces them, everything that points into the table or the
// model lets go of it.
#include "FolderModel.h"
#include "ScanEngine.h"

#include <QString>

namespace tarvelo {

class TScanResults {
public:
  // The engine of the current results and its root folder; none before results exist.
  virtual TNTFS_FILES* Engine() const = 0;
  virtual TFileEntry* Root() const = 0;
  // The children of every folder in the tree's order, shared by the views of the folders; none
  // before results exist. Only the tree sorts it (its header's order).
  virtual const TFolderModel* Folders() const = 0;
  // The mount point of a drive, the folder, or empty after a dump or image file and before the
  // first scan: where the results' paths are on this machine.
  virtual const QString& RootPath() const = 0;
  virtual bool Ready() const = 0;    // the tree shows results
  virtual bool OfDrive() const = 0;  // of a whole drive: the root shows the volume's used space
  virtual bool ScanRunning() const = 0;

protected:
  ~TScanResults() = default;
};

}  // namespace tarvelo
