// Allocation that never returns empty-handed, and geometrically growing buffers.
#pragma once
#include <cstddef>

void *xm(int size);
void *xr(void *p, int size);
void *xpnd(void *p, int n, int *cap, int elsize);

// Seam for tests: the allocator behind xm and xr, realloc-like (a null block
// asks for new memory); nullptr restores malloc and realloc.
using xm_allocator_fn = void *(*)(void *p, size_t size);
void xm_set_allocator(xm_allocator_fn fn);
