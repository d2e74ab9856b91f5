// Allocation that never returns empty-handed, and geometrically growing buffers.
#pragma once

void *xm(int size);
void *xr(void *p, int size);
void *xpnd(void *p, int n, int *cap, int elsize);
