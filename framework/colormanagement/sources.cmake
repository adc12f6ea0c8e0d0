# Colour-management utilities over the display toolkit and the colour-management stand-in.
target_sources(ovstd PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/CMMColorPatch.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CMMDisplayProfile.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CMMProfiles.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CMMTransforms.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CMMVideoCardGamma.cpp
  ${CMAKE_CURRENT_LIST_DIR}/NumberSeparators.cpp
)
target_link_libraries(ovstd PUBLIC huecalc_records PRIVATE ozk twqzcolorsync twqzdisplays tempfile)
