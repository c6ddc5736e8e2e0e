# Helpers shared by every module: warnings, sanitizers, and the one link target
# (tiptoe_all) for everything. Modules are shared libraries, so every self-registering type
# is loaded and registered whether or not a program names it.

add_library(tiptoe_options INTERFACE)
target_compile_options(tiptoe_options INTERFACE -Wall -Wextra -Wshadow)
if(TIPTOE_WERROR)
  target_compile_options(tiptoe_options INTERFACE -Werror)
endif()
if(TIPTOE_SANITIZE)
  target_compile_options(tiptoe_options INTERFACE -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  target_link_options(tiptoe_options INTERFACE -fsanitize=address,undefined)
endif()
target_compile_definitions(tiptoe_options INTERFACE
  TIPTOE_ASSET_DIR="${CMAKE_SOURCE_DIR}/assets"
  TIPTOE_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
  TIPTOE_VERSION="${PROJECT_VERSION}"
  GLM_FORCE_SILENT_WARNINGS)
target_include_directories(tiptoe_options INTERFACE ${CMAKE_SOURCE_DIR})
# A module nothing names directly must still load, or its types never register.
if(NOT EMSCRIPTEN)
  target_link_options(tiptoe_options INTERFACE -Wl,--no-as-needed)
endif()

set_property(GLOBAL PROPERTY TIPTOE_MODULES "")

# tiptoe_module(NAME sources... DEPS libs...): a static library tiptoe_NAME.
function(tiptoe_module name)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  set(sources ${ARG_UNPARSED_ARGUMENTS})
  if(NOT sources)
    # A module still being written: an empty library keeps the build configurable.
    file(WRITE ${CMAKE_CURRENT_BINARY_DIR}/empty_${name}.cpp "// no sources yet\n")
    set(sources ${CMAKE_CURRENT_BINARY_DIR}/empty_${name}.cpp)
  endif()
  if(EMSCRIPTEN)
    add_library(tiptoe_${name} STATIC ${sources})  # the browser has no shared libraries
  else()
    add_library(tiptoe_${name} SHARED ${sources})
  endif()
  target_link_libraries(tiptoe_${name} PUBLIC tiptoe_options ${ARG_DEPS})
  set_property(GLOBAL APPEND PROPERTY TIPTOE_MODULES tiptoe_${name})
endfunction()

function(tiptoe_finish_all)
  get_property(modules GLOBAL PROPERTY TIPTOE_MODULES)
  add_library(tiptoe_all INTERFACE)
  target_link_libraries(tiptoe_all INTERFACE ${modules})
endfunction()

# tiptoe_whole(target modules...): links the named modules (and what they need).
function(tiptoe_whole target)
  foreach(m ${ARGN})
    target_link_libraries(${target} PRIVATE tiptoe_${m})
  endforeach()
endfunction()

# A sanitizer report exits 86, never 1 (a failed expectation) or 2 (an invalid scenario), under
# ./check and in a plain ctest run alike, with the suite's own leak suppressions. Appended to
# what the caller's environment already says.
set(TIPTOE_SANITIZER_ENV
    "ASAN_OPTIONS=string_append::exitcode=86" "UBSAN_OPTIONS=string_append::exitcode=86"
    "LSAN_OPTIONS=string_append::suppressions=${PROJECT_SOURCE_DIR}/tests/lsan.supp:exitcode=86")

# tiptoe_test_dir(DIR [MODULES m...] [ENV VAR=op:value...]): one GoogleTest executable from
# DIR/*.cpp, linked with the named modules (default: everything); ENV adds to the sanitizer
# environment of its tests.
function(tiptoe_test_dir dir)
  cmake_parse_arguments(ARG "" "" "MODULES;ENV" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*.cpp")
  if(NOT sources)
    return()
  endif()
  string(REPLACE "/" "_" target "test_${dir}")
  add_executable(${target} ${sources})
  if(ARG_MODULES)
    tiptoe_whole(${target} ${ARG_MODULES})
  else()
    target_link_libraries(${target} PRIVATE tiptoe_all)
  endif()
  target_link_libraries(${target} PRIVATE tiptoe_test_support GTest::gtest GTest::gmock GTest::gtest_main)
  gtest_discover_tests(${target} DISCOVERY_TIMEOUT 60 PROPERTIES ENVIRONMENT SDL_AUDIODRIVER=dummy)
  # The discovery's PROPERTIES cannot carry a list, so a file that ctest reads after the
  # discovered tests gives them the sanitizer's exit code.
  set(env_file "${CMAKE_CURRENT_BINARY_DIR}/${target}_sanitizer_env.cmake")
  set(env ${TIPTOE_SANITIZER_ENV} ${ARG_ENV})
  file(WRITE "${env_file}" "if(DEFINED ${target}_TESTS)\n"
       "  set_tests_properties(\${${target}_TESTS} PROPERTIES ENVIRONMENT_MODIFICATION \"${env}\")\n"
       "endif()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${env_file}")
endfunction()
