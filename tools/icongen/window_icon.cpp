// The icons of the game's window.  The X11 driver of the game library shows
// the XPM that its variable allegro_icon points to; it reads it when it
// creates the window, inside allegro_init, so it is set before main runs.
// The desktop module puts the _NET_WM_ICON pixels on the window, which panels
// and window switchers read.  Linked into the game only: tests and tools
// keep the library's own icon and set none.
#include <iterator>

#include "desktop.h"
#include "zorv-tivorak.xpm"  // made by icongen from the train sprite

// Not in the library's headers, but exported by it as data.
extern "C" void *allegro_icon;

namespace {

const unsigned long net_icons[] = {
#include "zorv-tivorak-icons.inc"  // made by icongen too
};

struct WindowIcon {
  WindowIcon() {
    allegro_icon = const_cast<char **>(zorv_tivorak_xpm);
    desktop_icon = net_icons;
    desktop_icon_size = std::size(net_icons);
  }
} window_icon;

}  // namespace
