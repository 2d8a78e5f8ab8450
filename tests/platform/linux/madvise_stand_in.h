// Stands in for the kernel's madvise in the Linux unit tests, at the
// platform's door: as a kernel older than 5.14 does, it can refuse to
// populate memory in one call (EINVAL); any other advice goes to the kernel.
#pragma once

// From now on, whether MADV_POPULATE_WRITE is refused.
void refusePopulating(bool refuse);

// How many times it was refused since refusing was last switched.
int populateRefusals();
