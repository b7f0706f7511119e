#pragma once
// Paints the cells of the files view.
#include "ViewDelegate.h"

namespace tarvelo {

class TFilesDelegate : public TViewDelegate {
  Q_OBJECT
public:
  using TViewDelegate::TViewDelegate;
};

}  // namespace tarvelo
