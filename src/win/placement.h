// Where a top-level window opens.
#pragma once

#include <windows.h>

namespace win {

// The window's outer top-left corner: centred on the screen, quotients truncated, while the
// window then lies wholly on the work area; otherwise moved onto the work area, and when it is
// larger than the work area, its top-left corner (the caption and the system menu) on it.
POINT OpeningPlace(SIZE outer, SIZE screen, const RECT& workArea);

// The same for the primary screen and its work area as the system reports them now.
POINT OpeningPlaceOnPrimaryScreen(SIZE outer);

}  // namespace win
