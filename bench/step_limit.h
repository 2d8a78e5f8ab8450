// The machine's limit for the escape-time step, on the target the kernel's
// dispatch would choose now (tests and benchmarks restrict it with
// hwy::SetSupportedTargetsForTest).
#pragma once

#include <cstdint>

// Steps 4 vectors (8 with `eightVectors`) of orbits that never escape
// `steps` times each; returns the sum of their counts, for the caller to
// keep.
std::int64_t stepNeverEscaping(std::int64_t steps, bool eightVectors);

// Lanes of one vector of the dispatched target.
std::int64_t lanesOfDispatchedTarget();
