#pragma once
// Paints the cells of the tree view.
#include "ViewDelegate.h"

namespace tarvelo {

class TTreeDelegate : public TViewDelegate {
  Q_OBJECT
public:
  using TViewDelegate::TViewDelegate;
};

}  // namespace tarvelo
