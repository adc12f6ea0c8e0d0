# Agent utilities of the CAL-data records: digest, cipher, zlib streams, the installation's key.
find_package(OpenSSL REQUIRED)
target_sources(tw_rizazoru PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/HexText.cpp
  ${CMAKE_CURRENT_LIST_DIR}/InstallationKey.cpp
  ${CMAKE_CURRENT_LIST_DIR}/RecordCipher.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SHA256.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ZlibText.cpp
)
target_link_libraries(tw_rizazoru PRIVATE OpenSSL::Crypto)

twqz_add_test(tw_rizazoru_utils_records_tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/tests/RecordCryptoTest.cpp
  LIBS tw_rizazoru)
