// Frames shown enlarged by a whole number, the X server doing the enlarging.
//
// Each finished frame goes into a pixmap of the frame's size on the X server
// (written straight into the pixmap's shared memory where the server is on
// this machine and can attach it, else one image put of 512 by 384 pixels,
// on the desktop module's connection), and RENDER draws that pixmap k times
// larger into the game library's drawing window, every pixel a k by k block
// (nearest filter).  The library keeps a screen of its own that the game
// never draws on; where the library would redraw the window from it (the
// window uncovered, or its screen updated), it draws the enlarged frame from
// the pixmap instead, through the library's redraw hook.
//
// Whatever the server refuses on the way (the shared memory, the pixmap, a
// picture) is found at once by a round trip, and the game falls back: to
// the image put, then to the library's own display at the frame's size.
#include "enlarge.h"

#include <allegro.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <X11/extensions/Xrender.h>
#include <sys/ipc.h>
#include <sys/shm.h>
#include <unistd.h>

#include <bit>
#include <cassert>
#include <cstring>
#include <vector>

#include "desktop.h"
#include "inside.h"
#include "main.h"
#include "palette.h"

int enlarge_scale;

// What the X server holds: the frame at its own size, the same as a RENDER
// picture that reads it k times enlarged, and the library's drawing window
// as a picture to draw into.
static Display *dpy;
static enlarge_format format;
static Pixmap frame_pixmap = None;
static GC frame_gc;
static Picture frame_picture = None;
static Picture window_picture = None;
static Window window_of_picture = None;
// The frame in the server's pixel format: the pixmap's own memory, shared
// with the server; or, where it cannot be shared, an image to put.
static char *frame_bits;
static std::size_t frame_pitch;
static XShmSegmentInfo frame_shm;
static std::vector<std::uint32_t> frame_pixels;
static XImage *frame_image;

// Where the enlarged frame goes in the window: read by the hook (on any
// thread), written only while the hook is not in place.
static monitor_area shown_at;
// Whether the server refused the frame's pixmap or its picture: the game then
// shows every display at the frame's size.
static bool refused;

// The library's screen at the desktop's depth: its own clearing and
// redrawing of it (before this module takes over) then need no conversion.
int enlarge_depth() {
  const int depth = desktop_color_depth();
  return depth == 15 || depth == 16 || depth == 32 ? depth : 8;
}

// The visual the library's windows have (they are made with the screen's
// default) as a pixel format; false where the game cannot write it.
static bool server_format(Display *d, enlarge_format &f) {
  const int s = DefaultScreen(d);
  Visual *v = DefaultVisual(d, s);
  if (v->c_class != TrueColor) return false;
  int n = 0;
  XPixmapFormatValues *formats = XListPixmapFormats(d, &n);
  int bpp = 0;
  for (int i = 0; i < n; i++)
    if (formats[i].depth == DefaultDepth(d, s)) bpp = formats[i].bits_per_pixel;
  if (formats) XFree(formats);
  if (bpp != 16 && bpp != 32) return false;
  f = {bpp, (std::uint32_t)v->red_mask, (std::uint32_t)v->green_mask, (std::uint32_t)v->blue_mask};
  return true;
}

// An 8-bit colour channel where a mask puts it.
static std::uint32_t channel(unsigned value, std::uint32_t mask) {
  if (!mask) return 0;
  const int shift = std::countr_zero(mask), bits = std::popcount(mask);
  const std::uint32_t v = bits >= 8 ? value << (bits - 8) : value >> (8 - bits);
  return (v << shift) & mask;
}

template <typename Pixel>
static void convert_rows(const BITMAP *page, const std::uint32_t *color, void *out,
                         std::size_t pitch) {
  for (int y = 0; y < FRAME_H; y++) {
    const unsigned char *src = page->line[y];
    Pixel *dst = reinterpret_cast<Pixel *>(static_cast<char *>(out) + y * pitch);
    for (int x = 0; x < FRAME_W; x++) dst[x] = (Pixel)color[src[x]];
  }
}

void enlarge_convert(const BITMAP *page, enlarge_format f, void *out, std::size_t pitch) {
  assert(f.bits_per_pixel == 16 || f.bits_per_pixel == 32);
  std::uint32_t color[256];
  for (int i = 0; i < 256; i++) {
    const Rgb c = palette_rgb(i);
    color[i] = channel(c.r, f.red_mask) | channel(c.g, f.green_mask) | channel(c.b, f.blue_mask);
  }
  if (f.bits_per_pixel == 16)
    convert_rows<std::uint16_t>(page, color, out, pitch);
  else
    convert_rows<std::uint32_t>(page, color, out, pitch);
}

// Whether pixmaps can live in memory shared with the server: a server on
// this machine (as the library itself judges it) with shared pixmaps of the
// usual layout.
static bool can_share_pixmaps() {
  const char *name = XDisplayName(nullptr);
  const bool local = !name || name[0] == ':' || !strncmp(name, "unix:", 5);
  int major = 0, minor = 0;
  Bool pixmaps = False;
  return local && XShmQueryExtension(dpy) && XShmQueryVersion(dpy, &major, &minor, &pixmaps) &&
         pixmaps && XShmPixmapFormat(dpy) == ZPixmap;
}

// The X server attaches the segment as its own user.  Where that is another
// user than the game's (a server run as a service, or for another user, on
// this machine) the segment is given to it: still readable and writable by
// its owner alone, and the owner is the server that shows the frames anyway.
// The game keeps its own access as the segment's creator.
static void give_to_server(int shmid) {
  const long uid = desktop_server_user();
  if (uid <= 0 || (uid_t)uid == geteuid()) return;  // root attaches any segment
  shmid_ds ds;
  if (shmctl(shmid, IPC_STAT, &ds) != 0) return;
  ds.shm_perm.uid = (uid_t)uid;
  shmctl(shmid, IPC_SET, &ds);  // where this fails the attach below says so
}

// The memory of the frame's pixmap, shared with the server: false where it
// cannot be had, the server's refusal to attach it included.
static bool share_frame_memory(int screen) {
  Visual *visual = DefaultVisual(dpy, screen);
  const unsigned depth = (unsigned)DefaultDepth(dpy, screen);
  // The image only tells the layout of the pixmap's memory.
  XImage *layout = XShmCreateImage(dpy, visual, depth, ZPixmap, nullptr, &frame_shm, FRAME_W,
                                   FRAME_H);
  if (!layout) return false;
  frame_pitch = (std::size_t)layout->bytes_per_line;
  XDestroyImage(layout);
  frame_shm.shmid = shmget(IPC_PRIVATE, frame_pitch * FRAME_H, IPC_CREAT | 0600);
  if (frame_shm.shmid < 0) return false;
  give_to_server(frame_shm.shmid);
  frame_shm.shmaddr = (char *)shmat(frame_shm.shmid, nullptr, 0);
  const bool mapped = frame_shm.shmaddr != (char *)-1;
  frame_shm.readOnly = False;  // a pixmap's memory is the server's to write too
  bool attached = false;
  if (mapped) {
    // The server answers an attach it refuses (BadAccess) only later: the
    // round trip brings the answer in now.
    desktop_catch_errors();
    XShmAttach(dpy, &frame_shm);
    attached = desktop_caught_error() == 0;
  }
  // Gone with the last process that has it attached, however the game ends.
  shmctl(frame_shm.shmid, IPC_RMID, nullptr);
  if (!attached) {
    if (mapped) shmdt(frame_shm.shmaddr);
    frame_shm = {};
    return false;
  }
  frame_bits = frame_shm.shmaddr;
  memset(frame_bits, 0, frame_pitch * FRAME_H);  // black in any true-colour format
  return true;
}

static void make_shared_pixmap(int screen) {
  frame_pixmap = XShmCreatePixmap(dpy, RootWindow(dpy, screen), frame_bits, &frame_shm, FRAME_W,
                                  FRAME_H, (unsigned)DefaultDepth(dpy, screen));
}

// The frame's pixmap in the server's own memory, and an image in ours to
// put into it.
static void make_plain_pixmap(int screen) {
  frame_pixels.assign((size_t)FRAME_W * FRAME_H, 0);
  frame_image = XCreateImage(dpy, DefaultVisual(dpy, screen), (unsigned)DefaultDepth(dpy, screen),
                             ZPixmap, 0, reinterpret_cast<char *>(frame_pixels.data()), FRAME_W,
                             FRAME_H, 32, 0);
  if (!frame_image) abort_with_error("Cannot double buffer: no image for the X server");
  // The pixels are written in this machine's byte order; Xlib turns them
  // round for a server of the other.
  frame_image->byte_order = std::endian::native == std::endian::little ? LSBFirst : MSBFirst;
  frame_bits = frame_image->data;
  frame_pitch = (std::size_t)frame_image->bytes_per_line;
  frame_pixmap = XCreatePixmap(dpy, RootWindow(dpy, screen), FRAME_W, FRAME_H,
                               (unsigned)DefaultDepth(dpy, screen));
  frame_gc = XCreateGC(dpy, frame_pixmap, 0, nullptr);
  XPutImage(dpy, frame_pixmap, frame_gc, frame_image, 0, 0, 0, 0, FRAME_W, FRAME_H);  // black
}

// The frame's pixmap, whichever memory it is in, and everything made with it.
static void release_frame_pixmap() {
  if (frame_picture != None) XRenderFreePicture(dpy, frame_picture);
  if (frame_pixmap != None) XFreePixmap(dpy, frame_pixmap);
  if (frame_gc) XFreeGC(dpy, frame_gc);
  if (frame_shm.shmaddr) {
    XShmDetach(dpy, &frame_shm);
    XSync(dpy, False);
    shmdt(frame_shm.shmaddr);
  }
  if (frame_image) {
    frame_image->data = nullptr;  // the vector's
    XDestroyImage(frame_image);
  }
  frame_picture = None;
  frame_pixmap = None;
  frame_gc = nullptr;
  frame_shm = {};
  frame_image = nullptr;
  frame_pixels.clear();
  frame_bits = nullptr;
}

// The pixmap and its picture, on this module's connection in the server's
// pixel format (both known by now); false where the server refused them.
static bool make_frame_pixmap() {
  const int s = DefaultScreen(dpy);
  const bool shared = can_share_pixmaps() && share_frame_memory(s);
  desktop_catch_errors();
  if (shared)
    make_shared_pixmap(s);
  else
    make_plain_pixmap(s);
  XRenderPictFormat *pict_format = XRenderFindVisualFormat(dpy, DefaultVisual(dpy, s));
  frame_picture = XRenderCreatePicture(dpy, frame_pixmap, pict_format, 0, nullptr);
  // Each screen pixel takes the frame pixel it falls in: whole blocks.
  XRenderSetPictureFilter(dpy, frame_picture, FilterNearest, nullptr, 0);
  if (desktop_caught_error() == 0) return true;
  release_frame_pixmap();
  return false;
}

// Checked and made once, kept for every display after.
bool enlarge_prepare() {
  if (frame_pixmap != None) return true;
  if (refused) return false;
  // The drawing window's id comes from the library's insides; without them
  // there is nothing to draw into.
  Display *d = desktop_connection();
  if (!d || !inside_trusted()) return false;
  int event_base = 0, error_base = 0;
  if (!XRenderQueryExtension(d, &event_base, &error_base) || !server_format(d, format) ||
      !XRenderFindVisualFormat(d, DefaultVisual(d, DefaultScreen(d))))
    return false;
  dpy = d;
  refused = !make_frame_pixmap();
  return !refused;
}

// Draws the part of the enlarged frame that falls in an area of the window,
// on a connection (this module's, or the library's inside its hook).
static void draw_enlarged(Display *d, monitor_area area) {
  const monitor_area part = monitor_intersection(area, shown_at);
  if (part.w <= 0 || part.h <= 0) return;
  // The source is read k times enlarged, from the part's place in the picture.
  XRenderComposite(d, PictOpSrc, frame_picture, None, window_picture, part.x - shown_at.x,
                   part.y - shown_at.y, 0, 0, part.x, part.y, (unsigned)part.w,
                   (unsigned)part.h);
}

// The library's redraw hook while frames are enlarged: it runs with the
// library's lock held, on the library's connection, for a part of the
// window that was uncovered (the library's drawing window fills its
// managed or full-screen window, so their places are the same) or of the
// library's own screen that changed.
static void redraw_enlarged(int x, int y, int w, int h) {
  Display *library = inside_display();
  draw_enlarged(library, {x, y, w, h});
  XFlush(library);
}

void stop_enlarging() {
  if (!enlarge_scale) return;
  inside_redraw_with(nullptr);
  enlarge_scale = 0;
}

bool start_enlarging(int k, monitor_area at) {
  stop_enlarging();
  assert(k >= 1 && at.w == FRAME_W * k && at.h == FRAME_H * k);
  assert(frame_pixmap != None && "enlarge_prepare() before start_enlarging()");
  const double inverse = 1.0 / k;
  XTransform t = {{{XDoubleToFixed(inverse), 0, 0},
                   {0, XDoubleToFixed(inverse), 0},
                   {0, 0, XDoubleToFixed(1)}}};
  desktop_catch_errors();
  XRenderSetPictureTransform(dpy, frame_picture, &t);
  const Window drawing = inside_drawing_window();
  if (window_of_picture != drawing) {
    if (window_picture != None) XRenderFreePicture(dpy, window_picture);
    window_picture = XRenderCreatePicture(
        dpy, drawing, XRenderFindVisualFormat(dpy, DefaultVisual(dpy, DefaultScreen(dpy))), 0,
        nullptr);
    window_of_picture = drawing;
  }
  // The round trip also has everything above on the server before the
  // library's connection draws with it.
  if (desktop_caught_error() != 0) {
    window_picture = None;
    window_of_picture = None;
    return false;
  }
  shown_at = at;
  enlarge_scale = k;
  inside_redraw_with(redraw_enlarged);
  return true;
}

void enlarge_frame(BITMAP *page) {
  assert(enlarge_scale);
  // The server has drawn the last frame (and read the shared memory for it)
  // before this one replaces it.
  XSync(dpy, False);
  enlarge_convert(page, format, frame_bits, frame_pitch);
  if (frame_image)
    XPutImage(dpy, frame_pixmap, frame_gc, frame_image, 0, 0, 0, 0, FRAME_W, FRAME_H);
  draw_enlarged(dpy, shown_at);
  XFlush(dpy);
}
