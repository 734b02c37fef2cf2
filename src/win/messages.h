// The window layer's private window messages, and where the windows above it start numbering
// their own, so no two share a number.
#pragma once

#include <windows.h>

namespace win {

// Sent to the top-level window when a label that asks for it is pressed with the left mouse
// button. wParam: the label's control ID.
inline constexpr UINT WM_LABEL_PRESSED = WM_APP + 1;

// The first number a window of the program may give a message of its own.
inline constexpr UINT WM_FIRST_OWN_MESSAGE = WM_APP + 2;

}  // namespace win
