// Allocation that never returns empty-handed, and geometrically growing buffers.
#include "xm.h"

#include <cstdlib>

#include "main.h"

void *xm(int size) {
  void *p = malloc((size_t)size);
  if (!p) abort_with_error("out of memory");
  return p;
}

void *xr(void *p, int size) {
  void *q = realloc(p, (size_t)size);
  if (!q) abort_with_error("out of memory");
  return q;
}

void *xpnd(void *p, int n, int *cap, int elsize) {
  if (*cap > n) return p;
  if (*cap <= 0) {
    *cap = 10;
    if (*cap > n) return xm(*cap * elsize);
    p = nullptr;
  }
  // Callers append in order, so one doubling is the rule; keep doubling for a
  // caller that jumps ahead, so that element n always fits.
  do {
    *cap = 2 * *cap;
  } while (*cap <= n);
  return xr(p, *cap * elsize);
}
