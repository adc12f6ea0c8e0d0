# The agent's logger, date-time texts, running-exchange flag and folders, and the utilities of the
# CAL-data records: digest, cipher, zlib streams, the installation's key; the per-colour-mode display profiles.
find_package(OpenSSL REQUIRED)
target_sources(tw_rizazoru PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/ClientSession.cpp
  ${CMAKE_CURRENT_LIST_DIR}/DateTimeText.cpp
  ${CMAKE_CURRENT_LIST_DIR}/FileSystem.cpp
  ${CMAKE_CURRENT_LIST_DIR}/HexText.cpp
  ${CMAKE_CURRENT_LIST_DIR}/InstallationKey.cpp
  ${CMAKE_CURRENT_LIST_DIR}/LogChannelSlot.cpp
  ${CMAKE_CURRENT_LIST_DIR}/LogLineFormatter.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Logger.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ModeProfiles.cpp
  ${CMAKE_CURRENT_LIST_DIR}/RecordCipher.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SHA256.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ZlibText.cpp
)
# The monitor's clock record comes from the monitor-control library; the folders from the framework.
target_link_libraries(tw_rizazoru PUBLIC dxc PRIVATE ovstd twcommon OpenSSL::Crypto)

twqz_add_test(tw_rizazoru_utils_tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/tests/DateTimeTextTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/FileSystemTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/LogLineFormatterTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/LoggerTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/RecordCryptoTest.cpp
  LIBS tw_rizazoru twqz_test_world)

# The per-colour-mode profiles of a simulated monitor, read back with LittleCMS.
find_package(PkgConfig REQUIRED)
pkg_check_modules(TW_RIZAZORU_PROFILE_LCMS2 REQUIRED IMPORTED_TARGET lcms2)
twqz_add_test(tw_rizazoru_profile_tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/tests/ModeProfilesTest.cpp
    ${PROJECT_SOURCE_DIR}/proj_rizazoru/src_common/device/tests/DeviceTestSupport.cpp
    ${PROJECT_SOURCE_DIR}/src_twcommon/tests/ProfileFiles.cpp
  LIBS tw_rizazoru twqz_sim_world twcommon twdata PkgConfig::TW_RIZAZORU_PROFILE_LCMS2)
if(TARGET tw_rizazoru_profile_tests)
  target_include_directories(tw_rizazoru_profile_tests PRIVATE
    ${PROJECT_SOURCE_DIR}/proj_rizazoru/src_common/device ${PROJECT_SOURCE_DIR}/src_twcommon/tests)
  # Display profiles are assigned through the built helper tool beside the tests.
  add_dependencies(tw_rizazoru_profile_tests twsubprocess)
endif()
