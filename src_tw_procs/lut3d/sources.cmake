# 3D-LUT grid and colour transforms: the 1D, matrix and tetrahedral 3D look-ups of a monitor's pipeline. Pure
# arithmetic, a small library of its own so its tests and benchmarks need nothing else of the plug-in.
add_library(tw_procs_lut3d STATIC
  ${CMAKE_CURRENT_LIST_DIR}/C3D.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CellBuckets.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CellTree.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ColourTransforms.cpp
  ${CMAKE_CURRENT_LIST_DIR}/IndexedGrid.cpp
  ${CMAKE_CURRENT_LIST_DIR}/LatticeIndex.cpp
  ${CMAKE_CURRENT_LIST_DIR}/NearestCell.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SolidGeometry.cpp
)
set_target_properties(tw_procs_lut3d PROPERTIES
  POSITION_INDEPENDENT_CODE ON
  CXX_VISIBILITY_PRESET hidden
  VISIBILITY_INLINES_HIDDEN ON)
target_include_directories(tw_procs_lut3d PUBLIC ${CMAKE_CURRENT_LIST_DIR}/..)
target_link_libraries(tw_procs_lut3d PUBLIC tw_procs_include)
target_link_libraries(tw_procs_core PUBLIC tw_procs_lut3d)
# The indexed look-up repeats the plain look-up's arithmetic and must round alike: no fused multiply-adds.
target_compile_options(tw_procs_lut3d PRIVATE -ffp-contract=off)
