# Folders, the main-thread hook and the OS utilities.
target_sources(ovstd PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/Folders.cpp
  ${CMAKE_CURRENT_LIST_DIR}/MainThread.cpp
  ${CMAKE_CURRENT_LIST_DIR}/OSUtilities.cpp
)
