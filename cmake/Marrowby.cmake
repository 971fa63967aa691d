# Shared warnings for every target of the project.
add_library(marrowby_warnings INTERFACE)
target_compile_options(marrowby_warnings INTERFACE
  -Wall -Wextra -Wpedantic -Wshadow=local -Wnon-virtual-dtor -Wno-unused-parameter
  $<$<CXX_COMPILER_ID:GNU>:-Wno-maybe-uninitialized>)
add_library(marrowby::warnings ALIAS marrowby_warnings)

# marrowby_library(NAME <name> [DIR <dir>] [DEPS ...])
# A layer library from <dir>/src/**.cpp with public headers in <dir>/include; alias marrowby::<name>.
function(marrowby_library)
  cmake_parse_arguments(A "" "NAME;DIR" "DEPS;PRIVATE_DEPS" ${ARGN})
  if(NOT A_DIR)
    set(A_DIR ${CMAKE_CURRENT_SOURCE_DIR})
  endif()
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${A_DIR}/src/*.cpp)
  if(srcs)
    add_library(marrowby_${A_NAME} STATIC ${srcs})
    target_include_directories(marrowby_${A_NAME} PUBLIC ${A_DIR}/include PRIVATE ${A_DIR}/src)
    target_link_libraries(marrowby_${A_NAME} PUBLIC ${A_DEPS} PRIVATE marrowby::warnings ${A_PRIVATE_DEPS})
  else()
    add_library(marrowby_${A_NAME} INTERFACE)
    target_include_directories(marrowby_${A_NAME} INTERFACE ${A_DIR}/include)
    target_link_libraries(marrowby_${A_NAME} INTERFACE ${A_DEPS})
  endif()
  add_library(marrowby::${A_NAME} ALIAS marrowby_${A_NAME})
endfunction()

# marrowby_test(NAME <name> SOURCES ... | GLOB <dir>  LIBS ...)
# One GoogleTest executable, its cases discovered into CTest. Tests run from the source root
# so they can find content/.
function(marrowby_test)
  cmake_parse_arguments(A "" "NAME;GLOB" "SOURCES;LIBS" ${ARGN})
  set(srcs ${A_SOURCES})
  if(A_GLOB)
    file(GLOB globbed CONFIGURE_DEPENDS ${A_GLOB}/*.cpp)
    list(APPEND srcs ${globbed})
  endif()
  if(NOT srcs)
    return()
  endif()
  add_executable(${A_NAME} ${srcs})
  target_link_libraries(${A_NAME} PRIVATE ${A_LIBS} marrowby::test_support GTest::gmock GTest::gtest_main marrowby::warnings)
  target_compile_definitions(${A_NAME} PRIVATE MARROWBY_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
                                               MARROWBY_BINARY_DIR="${PROJECT_BINARY_DIR}")
  gtest_discover_tests(${A_NAME} WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
                       DISCOVERY_TIMEOUT 30 PROPERTIES TIMEOUT 120)
endfunction()

# marrowby_bench(NAME <name> SOURCES ... LIBS ...): a Google Benchmark program (not run by ctest).
function(marrowby_bench)
  cmake_parse_arguments(A "" "NAME" "SOURCES;LIBS" ${ARGN})
  if(NOT MARROWBY_BENCH)
    return()
  endif()
  add_executable(${A_NAME} ${A_SOURCES})
  target_link_libraries(${A_NAME} PRIVATE ${A_LIBS} benchmark::benchmark benchmark::benchmark_main marrowby::warnings)
  target_compile_definitions(${A_NAME} PRIVATE MARROWBY_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
endfunction()
