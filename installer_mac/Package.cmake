# The Debian package: the core host with its plug-in and libraries under /opt/twqz, the update-check step, the
# uninstaller and its script. Included last by the top-level list, once every target exists.
set(TWQZ_PACKAGE_PREFIX /opt/twqz)

# Every shared library and plug-in of the product (not of the tests or benchmarks, nor a test double built from tests/
# sources), found through the folders.
function(twqz_product_libraries dir out)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  set(found)
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    get_target_property(source ${target} SOURCE_DIR)
    get_target_property(sources ${target} SOURCES)
    # Judged inside the repository, whatever folders it lies in.
    file(RELATIVE_PATH source ${PROJECT_SOURCE_DIR} ${source})
    string(REPLACE "${PROJECT_SOURCE_DIR}/" "" sources "${sources}")
    if(type MATCHES "^(SHARED|MODULE)_LIBRARY$" AND NOT "/${source}" MATCHES "/(tests|bench|test_support|fuzz)(/|$)"
       AND NOT sources MATCHES "(^|/|;)tests/")
      list(APPEND found ${target})
    endif()
  endforeach()
  foreach(sub IN LISTS subdirs)
    twqz_product_libraries(${sub} more)
    list(APPEND found ${more})
  endforeach()
  set(${out} ${found} PARENT_SCOPE)
endfunction()

# The package keeps the build tree's layout, which the programs find their parts by: programs in bin/, libraries
# in lib/ unless built into a folder of their own (the plug-in in plugins/, the screen-query library the plug-in
# loads at run time in libs/).
twqz_product_libraries(${PROJECT_SOURCE_DIR} TWQZ_PRODUCT_LIBRARIES)
# twsubprocess: the display-profile helper the core starts from its own folder.
set(TWQZ_PACKAGE_PROGRAMS twqz_ovcore twsubprocess InstallOptionPaneQZ Uninstaller)
foreach(target IN LISTS TWQZ_PACKAGE_PROGRAMS)
  if(TARGET ${target})
    set_target_properties(${target} PROPERTIES INSTALL_RPATH "$ORIGIN/../lib")
    install(TARGETS ${target} RUNTIME DESTINATION bin)
  endif()
endforeach()
foreach(target IN LISTS TWQZ_PRODUCT_LIBRARIES)
  get_target_property(folder ${target} LIBRARY_OUTPUT_DIRECTORY)
  set(destination lib)
  if(folder)
    file(RELATIVE_PATH destination ${CMAKE_BINARY_DIR} ${folder})
  endif()
  set_target_properties(${target} PROPERTIES INSTALL_RPATH "$ORIGIN/../lib")
  install(TARGETS ${target} LIBRARY DESTINATION ${destination})
endforeach()
set(debian ${CMAKE_CURRENT_LIST_DIR}/debian)
install(FILES ${debian}/InstallOption_true.xml ${debian}/InstallOption_false.xml DESTINATION share/twqz)
install(PROGRAMS ${debian}/uninstall DESTINATION share/twqz)

# Debian's own places for what every package carries: its copyright, its changelog and the one lintian
# finding it means to have (it lives in /opt).
execute_process(COMMAND gzip -9nc ${debian}/changelog OUTPUT_FILE ${CMAKE_BINARY_DIR}/installer_mac/changelog.gz)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${debian}/changelog)
install(FILES ${debian}/copyright ${CMAKE_BINARY_DIR}/installer_mac/changelog.gz DESTINATION /usr/share/doc/twqz)
install(FILES ${debian}/lintian-overrides DESTINATION /usr/share/lintian/overrides RENAME twqz)
install(FILES ${debian}/tmpfiles.conf DESTINATION /usr/lib/tmpfiles.d RENAME twqz.conf)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME twqz)
set(CPACK_PACKAGE_VERSION 1.0.0)
set(CPACK_PACKAGE_CONTACT "Tintwise QZ developers <twqz@twqz.invalid>")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "Colour management of professional monitors: the core host and its tools
The background core host calibrates, validates and profiles professional
monitors for graphical front ends, which drive it over a local TCP port.
It comes with its procs plug-in and libraries, the update-check step of the
set-up and an uninstaller.")
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_PACKAGING_INSTALL_PREFIX ${TWQZ_PACKAGE_PREFIX})
# The libraries come from what the programs link (dpkg-shlibdeps); debconf asks the question, pkexec gives the
# uninstaller its rights, and the desktop opener shows documents and the placeholder application.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "debconf (>= 0.5) | debconf-2.0, pkexec")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "xdg-utils")
set(CPACK_STRIP_FILES TRUE)
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${debian}/templates ${debian}/config ${debian}/postinst ${debian}/postrm)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION TRUE)
set(CPACK_DEBIAN_COMPRESSION_TYPE gzip)
include(CPack)

if(TWQZ_TESTS)
  # One .deb of the built tree for both package tests.
  set(package_dir ${CMAKE_BINARY_DIR}/installer_mac/package)
  add_test(NAME installer_package_build
           COMMAND ${CMAKE_CURRENT_LIST_DIR}/tests/build-package.sh ${CMAKE_BINARY_DIR} ${CMAKE_CPACK_COMMAND}
                   ${package_dir})
  set_tests_properties(installer_package_build PROPERTIES TIMEOUT 300 FIXTURES_SETUP twqz_deb)
  add_test(NAME installer_package COMMAND ${CMAKE_CURRENT_LIST_DIR}/tests/check-package.sh ${package_dir})
  set_tests_properties(installer_package PROPERTIES TIMEOUT 600 FIXTURES_REQUIRED twqz_deb)
  # Installs on this machine: dpkg's database, /opt/twqz, /var/lib/VORA and debconf's are shared, so no other
  # test holding the lock runs beside it.
  add_test(NAME installer_round_trip
           COMMAND ${CMAKE_CURRENT_LIST_DIR}/tests/round-trip.sh ${CMAKE_BINARY_DIR} ${package_dir})
  set_tests_properties(installer_round_trip PROPERTIES TIMEOUT 600 FIXTURES_REQUIRED twqz_deb
                       RESOURCE_LOCK twqz_system_packages SKIP_RETURN_CODE 77)
endif()
