# Helpers shared by every folder's tests and benchmarks.
include(GoogleTest)

# twqz_add_test(<name> SOURCES <files...> LIBS <targets...>)
# One GoogleTest executable; every test runs under the thread and leak guard of
# test_support, so a test that leaves a thread behind fails.
function(twqz_add_test name)
  if(NOT TWQZ_TESTS)
    return()
  endif()
  cmake_parse_arguments(T "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE twqz_test_main ${T_LIBS})
  # Test code is compiled without optimisation: at -O2 under the sanitizers the GoogleTest
  # macros cost four to five times the compile time, and the libraries under test keep
  # their optimised build, so the tests still check what ships.
  target_compile_options(${name} PRIVATE -O0)
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 300)
endfunction()

# twqz_add_bench(<name> SOURCES <files...> LIBS <targets...>)
function(twqz_add_bench name)
  if(NOT TWQZ_BENCH)
    return()
  endif()
  cmake_parse_arguments(B "" "" "SOURCES;LIBS" ${ARGN})
  find_package(benchmark REQUIRED)
  add_executable(${name} ${B_SOURCES})
  target_link_libraries(${name} PRIVATE benchmark::benchmark ${B_LIBS})
  set_property(GLOBAL APPEND PROPERTY TWQZ_BENCH_TARGETS ${name})
endfunction()

# Every project library a benchmark links must be built in this configuration; a
# name that is no target would otherwise only fail at link time. Checked once all
# folders are read.
function(twqz_check_bench_links)
  get_property(benches GLOBAL PROPERTY TWQZ_BENCH_TARGETS)
  foreach(bench IN LISTS benches)
    get_target_property(libs ${bench} LINK_LIBRARIES)
    foreach(lib IN LISTS libs)
      if(lib MATCHES "^(twqz|tw_|ovstd|dxc|meterhub|huecalc)" AND NOT TARGET ${lib})
        message(FATAL_ERROR "benchmark ${bench} links ${lib}, which this configuration does not build")
      endif()
    endforeach()
  endforeach()
endfunction()
