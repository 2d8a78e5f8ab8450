# Linux's platform tests: the texts of /proc and the cgroup files parsed
# from fixtures, grid memory (with madvise stood in for), a refused
# allocation under an address-space limit and the order of the start-up text
# and the first grid (with the unit tests); and the reader of the real files
# on this machine and the process's settings (their own program, linking the
# real reader).
set(VELLACOR_PLATFORM_UNIT_TESTS
  platform/linux/proc_texts_test.cpp
  platform/linux/grid_pages_test.cpp
  platform/linux/madvise_stand_in.cpp
  platform/linux/allocation_refused_test.cpp
  platform/linux/console_writes_test.cpp
)
set(VELLACOR_PLATFORM_SYSTEM_TESTS
  platform/linux/system_figures_test.cpp
  platform/linux/process_test.cpp
)
