// The icons of the game's window.  The X11 driver of the game library shows
// the XPM it is given through the seam to its insides; it reads it when it
// creates the window, inside allegro_init, so it is set before main runs.
// The desktop module puts the _NET_WM_ICON pixels on the window, which panels
// and window switchers read.  Linked into the game only: tests and tools
// keep the library's own icon and set none.
#include <iterator>

#include "desktop.h"
#include "inside.h"
#include "zorv-tivorak.xpm"  // made by icongen from the train sprite

namespace {

const unsigned long net_icons[] = {
#include "zorv-tivorak-icons.inc"  // made by icongen too
};

struct WindowIcon {
  WindowIcon() {
    inside_set_icon(zorv_tivorak_xpm);
    desktop_icon = net_icons;
    desktop_icon_size = std::size(net_icons);
  }
} window_icon;

}  // namespace
