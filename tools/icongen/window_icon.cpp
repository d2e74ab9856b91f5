// The icon of the game's window.  The X11 driver of the game library shows
// the XPM that its variable allegro_icon points to; it reads it when it
// creates the window, inside allegro_init, so it is set before main runs.
// Linked into the game only: tests and tools keep the library's own icon.
#include "zorv-tivorak.xpm"  // made by icongen from the train sprite

// Not in the library's headers, but exported by it as data.
extern "C" void *allegro_icon;

namespace {

struct WindowIcon {
  WindowIcon() { allegro_icon = const_cast<char **>(zorv_tivorak_xpm); }
} window_icon;

}  // namespace
