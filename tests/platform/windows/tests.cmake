# Windows' platform tests: grid memory from VirtualAlloc and the exit
# function start-up hands the toolkit (with the unit tests), and the reader
# of the system's figures through Windows' own calls on the machine, or
# under the Wine, that runs them (its own program, linking the real reader).
set(VELLACOR_PLATFORM_UNIT_TESTS
  platform/windows/grid_pages_test.cpp
  platform/windows/startup_exit_test.cpp
)
set(VELLACOR_PLATFORM_SYSTEM_TESTS
  platform/windows/system_figures_test.cpp
)
