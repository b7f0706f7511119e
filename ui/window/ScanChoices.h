#pragma once
// What scans leave out, as the Options menu chooses it: "Stay on one file system" (its checked
// state is kept with the other options' states) and the exclusions, which the settings file
// keeps in a section of their own, one pattern a key.
#include "IniStore.h"
#include "ScanOptions.h"

#include <QAction>
#include <QMenu>
#include <QObject>
#include <QStringList>

namespace tarvelo {

class TScanChoices : public QObject {
  Q_OBJECT
public:
  // Adds its items to options; store is the window's settings, which outlive this.
  TScanChoices(QWidget* window, TIniStore& store, QMenu* options);

  // For the next scan: the option's state and the stored patterns.
  TScanOptions Options() const;
  QStringList Exclusions() const;
  void SetExclusions(const QStringList& patterns);

  QAction* actStayOnFileSystem;
  QAction* mnuExclusions;

private:
  void EditExclusions();

  QWidget* Window;
  TIniStore& Store;
};

}  // namespace tarvelo
