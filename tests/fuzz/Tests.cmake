# The fuzz targets as ctest cases of the main build (tests/CMakeLists.txt includes this): one
# case builds them with clang in <build>/fuzz, then each runs for $TIPTOE_FUZZ_SECONDS
# (20 by default) after replaying its regression inputs.
find_program(TIPTOE_CLANGXX clang++)
if(NOT TIPTOE_CLANGXX)
  message(STATUS "clang++ not found: no fuzz tests")
  return()
endif()
set(fuzz_run ${CMAKE_CURRENT_LIST_DIR}/run.sh)
set(fuzz_env "TIPTOE_FUZZ_BUILD=${CMAKE_BINARY_DIR}/fuzz;SDL_AUDIODRIVER=dummy")
add_test(NAME fuzz_build COMMAND ${fuzz_run} build)
set_tests_properties(fuzz_build PROPERTIES ENVIRONMENT "${fuzz_env}" FIXTURES_SETUP tiptoe_fuzz TIMEOUT 3600)
foreach(target scene flow scenario prefs)
  add_test(NAME fuzz_${target} COMMAND ${fuzz_run} ${target})
  # The run bounds itself by its seconds; the timeout only catches a hang.
  set_tests_properties(fuzz_${target} PROPERTIES ENVIRONMENT "${fuzz_env}" FIXTURES_REQUIRED tiptoe_fuzz TIMEOUT 86400)
endforeach()
