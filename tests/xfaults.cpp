// Faults of an X server the game must live with, for machines whose servers
// have none, loaded into the game with LD_PRELOAD by the end-to-end tests.
// XFAULTS lists them, separated by commas:
//
//   keep-segment    a shared-memory segment cannot be handed to another user
//                   (shmctl IPC_SET fails with EPERM), as where the X server's
//                   user is not known to this system: an X server run as
//                   another user then cannot attach the game's segment.
//   refuse-picture  every RENDER picture the game asks for is refused by the
//                   server (it is asked for on no drawable at all).
#include <dlfcn.h>
#include <sys/ipc.h>
#include <sys/shm.h>
#include <X11/extensions/Xrender.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace {

template <typename F>
F real(const char *name) {
  return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}

bool fault(const char *name) {
  const char *list = getenv("XFAULTS");
  if (!list) return false;
  const size_t n = strlen(name);
  for (const char *p = list; (p = strstr(p, name)); p += n)
    if ((p == list || p[-1] == ',') && (p[n] == ',' || p[n] == '\0')) return true;
  return false;
}

}  // namespace

extern "C" {

int shmctl(int id, int cmd, struct shmid_ds *buf) {
  if (cmd == IPC_SET && fault("keep-segment")) {
    errno = EPERM;
    return -1;
  }
  static const auto next = real<int (*)(int, int, struct shmid_ds *)>("shmctl");
  return next(id, cmd, buf);
}

Picture XRenderCreatePicture(Display *d, Drawable drawable, const XRenderPictFormat *format,
                             unsigned long mask, const XRenderPictureAttributes *attributes) {
  static const auto next =
      real<Picture (*)(Display *, Drawable, const XRenderPictFormat *, unsigned long,
                       const XRenderPictureAttributes *)>("XRenderCreatePicture");
  return next(d, fault("refuse-picture") ? None : drawable, format, mask, attributes);
}

}  // extern "C"
