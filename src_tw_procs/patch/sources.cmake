# Patch display: the patch and test-pattern windows and the patch-display delegate of the measuring jobs.
target_sources(tw_procs_core PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/CommonDoerDelegate.cpp
  ${CMAKE_CURRENT_LIST_DIR}/TWPatchWindows.cpp
  ${CMAKE_CURRENT_LIST_DIR}/TWTestPatternView.cpp
  ${CMAKE_CURRENT_LIST_DIR}/libtwutilPatch.cpp
)
target_link_libraries(tw_procs_core PUBLIC twqzappkitwindows dxc meterhub twqz_clock)

# The logo images, where the simulated window layer looks for the main bundle's resources.
file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/share/twqz/resources)
file(GLOB TWQZ_PATCH_LOGOS ${CMAKE_CURRENT_LIST_DIR}/resources/*.ppm)
file(COPY ${TWQZ_PATCH_LOGOS} DESTINATION ${CMAKE_BINARY_DIR}/share/twqz/resources)
