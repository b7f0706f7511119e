#pragma once
// The window's actions, with their captions, shortcuts, check groups and initial states.
#include "SizeFormat.h"

#include <QAction>
#include <QActionGroup>
#include <QObject>

namespace tarvelo {

class TMainActions : public QObject {
  Q_OBJECT
public:
  explicit TMainActions(QObject* parent);

  QAction* actCopyPath;
  QAction* actExplorerHere;
  QAction* actCommandPromptHere;
  QAction* actOpen;
  QAction* actDeleteRecycle;
  QAction* actDeleteNoRecycle;
  QAction* actProperties;
  QAction* actScan;
  QAction* actDisplayBytes;
  QAction* actDisplayKB;
  QAction* actDisplayMB;
  QAction* actDisplayGB;
  QAction* actDisplayDynamic;
  QAction* actWindowsContextMenu;
  QAction* actRunAsAdmin;
  QAction* actRestartAsAdmin;
  QAction* actShowTreemap;
  QAction* actShowFreeSpace;

  QList<QAction*> All() const { return Actions; }
  QList<QAction*> DisplayActions() const;
  // The unit of the checked display action; whole bytes when none is checked.
  TDisplayUnit DisplayUnit() const;

private:
  QList<QAction*> Actions;
  QActionGroup* DisplayGroup;
};

}  // namespace tarvelo
