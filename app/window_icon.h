#pragma once
// The windows' icon: the program's installed icon, built in at 48 x 48.

// Makes it the icon of every window the program opens from now on (the
// _NET_WM_ICON property on X11), so task bars and window lists show it.
void set_window_icon();
