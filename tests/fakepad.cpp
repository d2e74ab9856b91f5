// A gamepad for machines that have none, loaded into the game with LD_PRELOAD
// by the end-to-end tests.  When FAKEPAD_EVENTS names a file (a FIFO the test
// writes struct js_event records into), opening /dev/input/js0 opens that
// file instead, and the joystick ioctls on it answer as an Xbox-style pad
// does: 8 axes, 11 buttons.  Every other joystick device is missing, so what
// the machine itself has plugged in plays no part.
//
// The pad is pulled out when the test closes its end: reads then fail with
// ENODEV, as they do on a real device that is gone.
//
// FAKEPAD_FAIL=version makes the version ioctl fail, a pad the library
// refuses to install.
#include <dlfcn.h>
#include <fcntl.h>
#include <linux/joystick.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdarg>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

constexpr unsigned VERSION = 0x020100;  // the kernel's joystick API 2.1.0
constexpr uint8_t AXES = 8;
constexpr uint8_t BUTTONS = 11;
constexpr char NAME[] = "Microsoft X-Box 360 pad";

int pad_fd = -1;

template <typename F>
F real(const char *name) {
  return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}

// /dev/input/jsN or /dev/jsN: what the first number is, -1 for other paths.
int joystick_number(const char *path) {
  for (const char *prefix : {"/dev/input/js", "/dev/js"}) {
    const size_t n = strlen(prefix);
    if (strncmp(path, prefix, n) == 0 && path[n] >= '0' && path[n] <= '9') return atoi(path + n);
  }
  return -1;
}

mode_t mode_of(int flags, va_list ap) {
  return (flags & O_CREAT) || (flags & O_TMPFILE) == O_TMPFILE ? va_arg(ap, mode_t) : 0;
}

}  // namespace

extern "C" {

// The game library opens its joystick devices with open().
int open(const char *path, int flags, ...) {
  va_list ap;
  va_start(ap, flags);
  const mode_t mode = mode_of(flags, ap);
  va_end(ap);
  using open_fn = int (*)(const char *, int, ...);
  static const open_fn real_open = real<open_fn>("open");
  const char *events = getenv("FAKEPAD_EVENTS");
  const int number = events ? joystick_number(path) : -1;
  if (number < 0) return real_open(path, flags, mode);
  if (number > 0 || strncmp(path, "/dev/input/", 11) != 0) {
    errno = ENOENT;
    return -1;
  }
  const int fd = real_open(events, flags, mode);
  if (fd >= 0) pad_fd = fd;
  return fd;
}

int ioctl(int fd, unsigned long request, ...) {
  va_list ap;
  va_start(ap, request);
  void *arg = va_arg(ap, void *);
  va_end(ap);
  if (fd < 0 || fd != pad_fd) {
    using ioctl_fn = int (*)(int, unsigned long, ...);
    static const ioctl_fn real_ioctl = real<ioctl_fn>("ioctl");
    return real_ioctl(fd, request, arg);
  }
  if (request == JSIOCGVERSION) {
    const char *fail = getenv("FAKEPAD_FAIL");
    if (fail && strcmp(fail, "version") == 0) {
      errno = EINVAL;
      return -1;
    }
    *static_cast<uint32_t *>(arg) = VERSION;
    return 0;
  }
  if (request == JSIOCGAXES) {
    *static_cast<uint8_t *>(arg) = AXES;
    return 0;
  }
  if (request == JSIOCGBUTTONS) {
    *static_cast<uint8_t *>(arg) = BUTTONS;
    return 0;
  }
  if (_IOC_TYPE(request) == 'j' && _IOC_NR(request) == _IOC_NR(JSIOCGNAME(0))) {
    const size_t room = _IOC_SIZE(request);
    const size_t n = std::min(room, sizeof NAME);
    memcpy(arg, NAME, n);
    if (n > 0) static_cast<char *>(arg)[n - 1] = '\0';
    return (int)n;
  }
  errno = EINVAL;
  return -1;
}

ssize_t read(int fd, void *buf, size_t count) {
  using read_fn = ssize_t (*)(int, void *, size_t);
  static const read_fn real_read = real<read_fn>("read");
  const ssize_t n = real_read(fd, buf, count);
  if (n == 0 && fd >= 0 && fd == pad_fd && count > 0) {
    errno = ENODEV;
    return -1;
  }
  return n;
}

int close(int fd) {
  using close_fn = int (*)(int);
  static const close_fn real_close = real<close_fn>("close");
  if (fd >= 0 && fd == pad_fd) pad_fd = -1;
  return real_close(fd);
}

}  // extern "C"
