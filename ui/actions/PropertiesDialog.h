#pragma once
// The properties of one or several items, read only: name, type, location, size and contents
// from the file table (sums for several items), and from the disk what the table does not
// hold: the size on disk of files, the times, the owner and the permissions.
#include "ItemContextMenu.h"

#include <QDialog>
#include <QFormLayout>

namespace tarvelo {

class TPropertiesDialog : public QDialog {
  Q_OBJECT
public:
  TPropertiesDialog(const TSelectedItems& items, const TItemDialogs& dialogs);

  // The value shown for a field ("Size", "Owner", ...); empty when it is not shown.
  QString Value(const QString& field) const;

private:
  void AddRow(const QString& field, const QString& value);
  QFormLayout* Form;
};

}  // namespace tarvelo
