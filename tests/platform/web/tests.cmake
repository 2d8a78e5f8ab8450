# The browser's platform tests, under node: grid memory from the heap (with
# the unit tests), and the heap's figures read by the real reader (their own
# program).
set(VELLACOR_PLATFORM_UNIT_TESTS
  platform/web/grid_pages_test.cpp
)
set(VELLACOR_PLATFORM_SYSTEM_TESTS
  platform/web/system_figures_test.cpp
)

# The browser's GL and GLU (src/platform/web/), with the WebGL side stood in
# for: its own program, since it defines the GL entry points that the unit
# tests take from the GL stand-in.
add_executable(vellacor_web_gl_tests
  platform/web/gl_lists_test.cpp
  platform/web/webgl_stand_in.cpp
  ${PROJECT_SOURCE_DIR}/src/platform/web/gl_call_log.cpp
  ${PROJECT_SOURCE_DIR}/src/platform/web/gl_lists.cpp
  ${PROJECT_SOURCE_DIR}/src/platform/web/gl_matrices.cpp
  ${PROJECT_SOURCE_DIR}/src/platform/web/glu_perspective.cpp
  ${PROJECT_SOURCE_DIR}/src/platform/web/gl_fixed_state.cpp
  ${PROJECT_SOURCE_DIR}/src/platform/web/recorded_mesh.cpp
)
target_include_directories(vellacor_web_gl_tests PRIVATE ${PROJECT_SOURCE_DIR}/src platform/web)
target_link_libraries(vellacor_web_gl_tests PRIVATE GTest::gtest GTest::gtest_main)
gtest_discover_tests(vellacor_web_gl_tests PROPERTIES LABELS unit)
