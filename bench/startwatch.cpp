// Watches the X screen for the game's title screen, for the start-up
// benchmark (bench/realgame.py).  Connects, waits until no title is on the
// screen, prints "ready", then grabs the whole root window every two
// milliseconds or so until the title's light green and the light cyan of its
// last line are both there, and prints
// "title <CLOCK_MONOTONIC ns> polls <n> poll_us <mean time from grab to grab>".
// Exit status 1 after --timeout seconds (default 10) without a title.  With
// STARTWATCH_DEBUG set it prints the pixel counts of every grab.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <sys/ipc.h>
#include <sys/shm.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

namespace {

// Pixels of the title (default palette 10, light green) and of "PRESS SPACE"
// (11, light cyan), as a 24-bit screen shows them, counted on every row but
// only every third column: the whole title has about 2000 ink pixels, its
// last line about 170.
constexpr int STRIDE = 3;
constexpr int TITLE_GREEN_MIN = 300;
constexpr int CYAN_MIN = 30;

constexpr int PAUSE_US = 2000;  // between grabs

long long now_ns() {
  timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return (long long)t.tv_sec * 1000000000LL + t.tv_nsec;
}

// The root window grabbed through shared memory: no copy through the socket.
struct Grabber {
  Display *d;
  Window root;
  XImage *img = nullptr;
  XShmSegmentInfo shm{};

  Grabber(Display *display) : d(display), root(DefaultRootWindow(display)) {
    int s = DefaultScreen(d);
    img = XShmCreateImage(d, DefaultVisual(d, s), (unsigned)DefaultDepth(d, s), ZPixmap, nullptr,
                          &shm, (unsigned)DisplayWidth(d, s), (unsigned)DisplayHeight(d, s));
    if (!img || img->bits_per_pixel != 32) {
      fprintf(stderr, "startwatch: needs a 24-bit screen with MIT-SHM\n");
      exit(2);
    }
    shm.shmid = shmget(IPC_PRIVATE, (size_t)img->bytes_per_line * img->height, IPC_CREAT | 0600);
    shm.shmaddr = img->data = (char *)shmat(shm.shmid, nullptr, 0);
    shm.readOnly = False;
    XShmAttach(d, &shm);
    shmctl(shm.shmid, IPC_RMID, nullptr);  // goes away with the last user
  }

  bool title_shown() {
    if (!XShmGetImage(d, root, img, 0, 0, AllPlanes)) return false;
    int green = 0, cyan = 0;
    for (int y = 0; y < img->height; y++) {
      const uint32_t *row = (const uint32_t *)(img->data + (size_t)y * img->bytes_per_line);
      for (int x = 0; x < img->width; x += STRIDE) {
        uint32_t p = row[x];
        int r = (int)(p >> 16 & 0xff), g = (int)(p >> 8 & 0xff), b = (int)(p & 0xff);
        if (g < 200 || r > 128) continue;
        if (b < 128)
          green++;
        else if (b > 200)
          cyan++;
      }
    }
    if (getenv("STARTWATCH_DEBUG")) fprintf(stderr, "green %d cyan %d\n", green, cyan);
    return green >= TITLE_GREEN_MIN && cyan >= CYAN_MIN;
  }
};

}  // namespace

int main(int argc, char **argv) {
  double timeout = 10;
  for (int i = 1; i + 1 < argc; i += 2)
    if (!strcmp(argv[i], "--timeout")) timeout = atof(argv[i + 1]);
  Display *d = XOpenDisplay(nullptr);
  if (!d) {
    fprintf(stderr, "startwatch: cannot open the display\n");
    return 2;
  }
  Grabber grab(d);

  long long deadline = now_ns() + (long long)(timeout * 1e9);
  while (grab.title_shown())
    if (now_ns() > deadline) return 1;
  printf("ready\n");
  fflush(stdout);

  deadline = now_ns() + (long long)(timeout * 1e9);
  long long start = now_ns();
  long polls = 0;
  for (;;) {
    polls++;
    if (grab.title_shown()) break;
    if (now_ns() > deadline) return 1;
    // Leave the two processors to the game and the X server most of the time.
    usleep(PAUSE_US);
  }
  long long seen = now_ns();
  printf("title %lld polls %ld poll_us %.0f\n", seen, polls, (seen - start) / 1e3 / (double)polls);
  return 0;
}
