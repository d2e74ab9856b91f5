// What the first write to fresh memory costs on this machine, against a
// second write to the same memory: anonymous memory and a shared-memory
// segment (what the game library's X driver makes for its screen image each
// time a mode is set) of the sizes of a screen image at 1x, 2x and 3x and of
// a 1920 by 1080 screen.  Prints one line per size; median of 5.
#include <sys/ipc.h>
#include <sys/mman.h>
#include <sys/shm.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

double ms_since(std::chrono::steady_clock::time_point t0) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

// {first write, second write} of one block of memory, in ms.
template <typename Get, typename Put>
std::pair<double, double> writes(size_t bytes, Get get, Put put) {
  char *p = get(bytes);
  auto t0 = std::chrono::steady_clock::now();
  memset(p, 0, bytes);
  const double first = ms_since(t0);
  t0 = std::chrono::steady_clock::now();
  memset(p, 1, bytes);
  const double second = ms_since(t0);
  put(p, bytes);
  return {first, second};
}

}  // namespace

int main() {
  const struct {
    const char *what;
    size_t bytes;
  } sizes[] = {{"512 x 384 x 4 (1x)", 512 * 384 * 4},
               {"1024 x 768 x 4 (2x)", 1024 * 768 * 4},
               {"1536 x 1152 x 4 (3x)", 1536 * 1152 * 4},
               {"1920 x 1080 x 4", 1920 * 1080 * 4}};
  auto anon = [](size_t n) {
    return (char *)mmap(nullptr, n, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  };
  auto unmap = [](char *p, size_t n) { munmap(p, n); };
  auto shared = [](size_t n) {
    const int id = shmget(IPC_PRIVATE, n, IPC_CREAT | 0600);
    char *p = (char *)shmat(id, nullptr, 0);
    shmctl(id, IPC_RMID, nullptr);
    return p;
  };
  auto detach = [](char *p, size_t) { shmdt(p); };
  for (const auto &s : sizes) {
    std::vector<double> a1, a2, s1, s2;
    for (int i = 0; i < 5; i++) {
      auto a = writes(s.bytes, anon, unmap);
      auto b = writes(s.bytes, shared, detach);
      a1.push_back(a.first), a2.push_back(a.second), s1.push_back(b.first),
          s2.push_back(b.second);
    }
    printf("%-22s %5.2f MB: anonymous %6.2f ms first, %5.2f ms again; shared %6.2f ms first,"
           " %5.2f ms again\n",
           s.what, s.bytes / 1048576.0, median(a1), median(a2), median(s1), median(s2));
  }
  return 0;
}
