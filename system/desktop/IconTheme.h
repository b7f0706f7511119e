#pragma once
// Outside a desktop session Qt may have no icon theme, and then no file-type or drive icons.
// Picks an installed theme in that case.
namespace tarvelo {

void EnsureIconTheme();

}  // namespace tarvelo
