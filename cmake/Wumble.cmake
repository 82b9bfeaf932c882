# Shared target settings. Every library of the project is declared through wumble_library so that
# warnings, sanitizers and the language level are set in one place.

option(WUMBLE_WERROR "Treat warnings as errors" OFF)
option(WUMBLE_SANITIZE "Build with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)

add_library(wumble_options INTERFACE)
target_compile_features(wumble_options INTERFACE cxx_std_20)
target_compile_options(wumble_options INTERFACE -Wall -Wextra -Wpedantic -Wshadow -Wconversion
                                                -Wno-sign-conversion -Wnon-virtual-dtor)
if(WUMBLE_WERROR)
  target_compile_options(wumble_options INTERFACE -Werror)
endif()
if(WUMBLE_SANITIZE)
  target_compile_options(wumble_options INTERFACE -fsanitize=address,undefined -fno-omit-frame-pointer
                                                  -fno-sanitize-recover=undefined)
  target_link_options(wumble_options INTERFACE -fsanitize=address,undefined)
endif()

# wumble_library(<name> SOURCES ... DEPS ...): a static library wumble_<name> rooted at the folder
# that declares it; includes are written from the repository root ("engine/scene/game_object.hpp").
function(wumble_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_library(wumble_${name} STATIC ${ARG_SOURCES})
  target_include_directories(wumble_${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(wumble_${name} PUBLIC wumble_options ${ARG_DEPS})
endfunction()

# wumble_test(<name> SOURCES ... DEPS ...): one GoogleTest program registered with ctest.
function(wumble_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(test_${name} ${ARG_SOURCES})
  target_link_libraries(test_${name} PRIVATE wumble_options ${ARG_DEPS} GTest::gmock GTest::gtest_main)
  target_compile_definitions(test_${name} PRIVATE WUMBLE_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
  gtest_discover_tests(test_${name} DISCOVERY_TIMEOUT 60
                       PROPERTIES ENVIRONMENT "WUMBLE_ASSETS=${PROJECT_SOURCE_DIR}/assets")
endfunction()

# wumble_bench(<name> SOURCES ... DEPS ...): one Google Benchmark program (not run by ctest).
function(wumble_bench name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(bench_${name} ${ARG_SOURCES})
  target_link_libraries(bench_${name} PRIVATE wumble_options ${ARG_DEPS} benchmark::benchmark)
  target_compile_definitions(bench_${name} PRIVATE WUMBLE_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
endfunction()
