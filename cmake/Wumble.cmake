# Shared target settings. Every library of the project is declared through wumble_library so that
# warnings, sanitizers and the language level are set in one place.

option(WUMBLE_WERROR "Treat warnings as errors" OFF)
# Work trees shared by several engineers hold folders that are mid-edit; with this on, a target
# that names a source file which does not exist yet is left out with a warning instead of failing
# the whole configure. Never on in CI.
option(WUMBLE_SKIP_INCOMPLETE "Leave out targets whose source files are missing" OFF)
option(WUMBLE_SANITIZE "Build with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)

add_library(wumble_options INTERFACE)
target_compile_features(wumble_options INTERFACE cxx_std_20)
target_compile_options(wumble_options INTERFACE -Wall -Wextra -Wpedantic -Wshadow -Wconversion
                                                -Wno-sign-conversion -Wnon-virtual-dtor)
if(WUMBLE_WERROR)
  target_compile_options(wumble_options INTERFACE -Werror)
endif()
# GCC 12 reports false positives of these inside libstdc++ once inlining at -O2/-O3 meets
# std::string, std::vector and std::variant (GCC bugs 105329, 105651, 106199, 107138), and of
# -Wdangling-pointer when a scoped handle stores a local's address in a static that its own
# destructor restores (a test installing a service double it declares). Optimised builds leave
# them out, so that a release build prints no warning that is not ours; the Debug build (the dev
# preset, warnings as errors) keeps them.
target_compile_options(wumble_options INTERFACE
  $<$<AND:$<CXX_COMPILER_ID:GNU>,$<NOT:$<CONFIG:Debug>>>:-Wno-restrict -Wno-stringop-overflow
  -Wno-array-bounds -Wno-stringop-overread -Wno-maybe-uninitialized -Wno-dangling-pointer>)
# The fuzz preset: every library instrumented for libFuzzer (the fuzz programs link its driver)
# and checked by AddressSanitizer and UndefinedBehaviorSanitizer. Needs clang.
option(WUMBLE_FUZZ "Build the fuzz targets with libFuzzer, ASan and UBSan (clang)" OFF)
if(WUMBLE_FUZZ)
  # UBSan's check of indirect call types is left out: clang 14 cannot emit it for coroutines
  # instrumented for libFuzzer ("Cannot represent a difference across sections").
  target_compile_options(wumble_options INTERFACE -fsanitize=fuzzer-no-link,address,undefined
                                                  -fno-sanitize=function -fno-omit-frame-pointer
                                                  -fno-sanitize-recover=undefined)
  target_link_options(wumble_options INTERFACE -fsanitize=address,undefined)
endif()
if(WUMBLE_SANITIZE)
  target_compile_options(wumble_options INTERFACE -fsanitize=address,undefined -fno-omit-frame-pointer
                                                  -fno-sanitize-recover=undefined)
  target_link_options(wumble_options INTERFACE -fsanitize=address,undefined)
endif()

# wumble_library(<name> SOURCES ... DEPS ...): a static library wumble_<name> rooted at the folder
# that declares it; includes are written from the repository root ("engine/scene/game_object.hpp").
macro(wumble_skip_if_incomplete target)
  if(WUMBLE_SKIP_INCOMPLETE)
    foreach(source IN LISTS ARG_SOURCES)
      if(NOT IS_ABSOLUTE ${source} AND NOT EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${source})
        message(WARNING "${target}: ${source} is missing; target left out")
        return()
      endif()
    endforeach()
  endif()
endmacro()

function(wumble_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  wumble_skip_if_incomplete(wumble_${name})
  add_library(wumble_${name} STATIC ${ARG_SOURCES})
  target_include_directories(wumble_${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(wumble_${name} PUBLIC wumble_options ${ARG_DEPS})
endfunction()

# wumble_test(<name> SOURCES ... DEPS ...): one GoogleTest program registered with ctest.
function(wumble_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  wumble_skip_if_incomplete(test_${name})
  add_executable(test_${name} ${ARG_SOURCES})
  target_link_libraries(test_${name} PRIVATE wumble_options ${ARG_DEPS} GTest::gmock GTest::gtest_main)
  target_compile_definitions(test_${name} PRIVATE WUMBLE_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
  gtest_discover_tests(test_${name} DISCOVERY_TIMEOUT 60
                       PROPERTIES ENVIRONMENT "WUMBLE_ASSETS=${PROJECT_SOURCE_DIR}/assets")
endfunction()

# wumble_bench(<name> SOURCES ... DEPS ...): one Google Benchmark program (not run by ctest).
function(wumble_bench name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  wumble_skip_if_incomplete(bench_${name})
  add_executable(bench_${name} ${ARG_SOURCES})
  target_link_libraries(bench_${name} PRIVATE wumble_options ${ARG_DEPS} benchmark::benchmark)
  target_compile_definitions(bench_${name} PRIVATE WUMBLE_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
endfunction()
