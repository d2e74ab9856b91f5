// Allocation that never returns empty-handed, and geometrically growing buffers.
#include "xm.h"

#include <climits>
#include <cstdlib>

#include "main.h"

static void *system_allocator(void *p, size_t size) { return p ? realloc(p, size) : malloc(size); }

static xm_allocator_fn allocator = system_allocator;

void xm_set_allocator(xm_allocator_fn fn) { allocator = fn ? fn : system_allocator; }

void *xm(int size) {
  void *p = allocator(nullptr, (size_t)size);
  if (!p) abort_with_error("out of memory");
  return p;
}

void *xr(void *p, int size) {
  void *q = allocator(p, (size_t)size);
  if (!q) abort_with_error("out of memory");
  return q;
}

// Bytes for count elements; a size that an int cannot hold is as good as no
// memory at all.
static int bytes_for(int count, int elsize) {
  if (elsize > 0 && count > INT_MAX / elsize) abort_with_error("out of memory");
  return count * elsize;
}

void *xpnd(void *p, int n, int *cap, int elsize) {
  if (*cap > n) return p;
  if (*cap <= 0) {
    *cap = 10;
    if (*cap > n) return xm(bytes_for(*cap, elsize));
    p = nullptr;
  }
  // Callers append in order, so one doubling is the rule; keep doubling for a
  // caller that jumps ahead, so that element n always fits.  The last step
  // stops at the most elements whose size an int can hold.
  const int most = elsize > 0 ? INT_MAX / elsize : INT_MAX;
  do {
    if (*cap >= most) abort_with_error("out of memory");
    *cap = *cap > most / 2 ? most : 2 * *cap;
  } while (*cap <= n);
  return xr(p, bytes_for(*cap, elsize));
}
