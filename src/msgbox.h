// The game's message box on an X desktop.
#pragma once

// Shows text in a box titled with the game's name and waits until the
// player closes it.  False when the box could not be shown (no xmessage, no
// display).
bool msgbox_show(const char *text);
