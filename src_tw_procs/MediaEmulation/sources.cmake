# Media emulation: the embedded HTTP server whose page shows the patch colours on the measured device,
# and the ICC profiles of the measured device.
target_sources(tw_procs_core PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/SplitString.cpp
  ${CMAKE_CURRENT_LIST_DIR}/HttpVersion.cpp
  ${CMAKE_CURRENT_LIST_DIR}/HttpRequest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/HttpResponse.cpp
  ${CMAKE_CURRENT_LIST_DIR}/JsonString.cpp
  ${CMAKE_CURRENT_LIST_DIR}/HttpConnection.cpp
  ${CMAKE_CURRENT_LIST_DIR}/HttpServer.cpp
  ${CMAKE_CURRENT_LIST_DIR}/DeviceProfileFile.cpp
  ${CMAKE_CURRENT_LIST_DIR}/VDevEmu.cpp
)
target_link_libraries(tw_procs_core PUBLIC profilekit huecalc vemu)
