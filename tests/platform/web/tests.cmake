# The browser's platform tests, under node: grid memory from the heap (with
# the unit tests), and the heap's figures read by the real reader (their own
# program).
set(VELLACOR_PLATFORM_UNIT_TESTS
  platform/web/grid_pages_test.cpp
)
set(VELLACOR_PLATFORM_SYSTEM_TESTS
  platform/web/system_figures_test.cpp
)
