# Linux's side of the platform door. Core: what the tests link too (the
# texts of /proc parsed in memory, grid pages from mmap). System: the one
# reader of the real /proc and /sys files and the process's settings, which
# the program links and the tests replace.
set(VELLACOR_PLATFORM_CORE_SOURCES
  src/platform/linux/proc_texts.cpp
  src/platform/linux/grid_pages.cpp
)
set(VELLACOR_PLATFORM_SYSTEM_SOURCES
  src/platform/linux/system_figures.cpp
  src/platform/linux/process.cpp
)
# Full RELRO: every symbol bound at start, so the GOT can be made read-only.
set(VELLACOR_PLATFORM_LINK_OPTIONS LINKER:-z,relro LINKER:-z,now)
