// Builds the precompiled headers that the window tests share.
#include "UiTestHeaders.h"
