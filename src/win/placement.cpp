#include "win/placement.h"

namespace win {
namespace {

// Shifts [start, start + length) into [low, high); the low end wins when it cannot fit.
LONG Into(LONG start, LONG length, LONG low, LONG high) {
    if (start + length > high) start = high - length;
    if (start < low) start = low;
    return start;
}

}  // namespace

POINT OpeningPlace(SIZE outer, SIZE screen, const RECT& workArea) {
    const POINT centred{(screen.cx - outer.cx) / 2, (screen.cy - outer.cy) / 2};
    return {Into(centred.x, outer.cx, workArea.left, workArea.right),
            Into(centred.y, outer.cy, workArea.top, workArea.bottom)};
}

POINT OpeningPlaceOnPrimaryScreen(SIZE outer) {
    const SIZE screen{GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    RECT workArea{0, 0, screen.cx, screen.cy};
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &workArea, 0);
    return OpeningPlace(outer, screen, workArea);
}

}  // namespace win
