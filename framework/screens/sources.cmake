# Screens: the active displays, their EDID identity and gamut, and the process-wide screen list.
target_sources(ovstd PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/DetectScreens.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Screen.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ScreenManager.cpp
)
target_link_libraries(ovstd PUBLIC huecalc_records PRIVATE huecalc twqzdisplays)
