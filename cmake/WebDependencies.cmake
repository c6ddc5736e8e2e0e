# The browser build: the same targets as Dependencies.cmake, from the libraries that
# scripts/setup-web.sh builds with emcc into TIPTOE_WEB_DEPS.
set(TIPTOE_WEB_DEPS "$ENV{TIPTOE_WEB_DEPS}" CACHE PATH "Libraries built by scripts/setup-web.sh")
if(NOT EXISTS "${TIPTOE_WEB_DEPS}/done")
  message(FATAL_ERROR "TIPTOE_WEB_DEPS (${TIPTOE_WEB_DEPS}) holds no finished build: run scripts/setup-web.sh")
endif()
set(web_include "${TIPTOE_WEB_DEPS}/include")
set(web_lib "${TIPTOE_WEB_DEPS}/lib")

# tiptoe_web_target(NAME INCLUDES dirs... LIBS files...)
function(tiptoe_web_target name)
  cmake_parse_arguments(ARG "" "" "INCLUDES;LIBS" ${ARGN})
  add_library(${name} INTERFACE IMPORTED GLOBAL)
  target_include_directories(${name} SYSTEM INTERFACE ${ARG_INCLUDES})
  target_link_libraries(${name} INTERFACE ${ARG_LIBS})
endfunction()

# Header-only libraries come from Debian's -dev packages, seen through a folder of their own so
# the rest of /usr/include stays out of the browser build.
set(web_headers "${CMAKE_BINARY_DIR}/web-headers")
foreach(dir glm nlohmann)
  if(NOT EXISTS "/usr/include/${dir}")
    message(FATAL_ERROR "/usr/include/${dir} is missing: run scripts/setup.sh")
  endif()
  file(MAKE_DIRECTORY "${web_headers}")
  file(CREATE_LINK "/usr/include/${dir}" "${web_headers}/${dir}" SYMBOLIC)
endforeach()
tiptoe_web_target(nlohmann_json::nlohmann_json INCLUDES ${web_headers})
tiptoe_web_target(glm::glm INCLUDES ${web_headers})
tiptoe_web_target(SDL2::SDL2 INCLUDES ${web_include} ${web_include}/SDL2 LIBS ${web_lib}/libSDL2.a)
tiptoe_web_target(PkgConfig::SDL2_MIXER INCLUDES ${web_include}/SDL2 LIBS ${web_lib}/libSDL2_mixer.a ${web_lib}/libSDL2.a)
tiptoe_web_target(PkgConfig::BULLET INCLUDES ${web_include}/bullet
  LIBS ${web_lib}/libBulletDynamics.a ${web_lib}/libBulletCollision.a ${web_lib}/libLinearMath.a)
tiptoe_web_target(PkgConfig::IMGUI INCLUDES ${web_include}/imgui LIBS ${web_lib}/libimgui.a)
tiptoe_web_target(OpenGL::GL)
tiptoe_web_target(tiptoe_recast INCLUDES ${web_include}/recastnavigation
  LIBS ${web_lib}/libDetourCrowd.a ${web_lib}/libDetour.a ${web_lib}/libRecast.a)

# The engine reports bad content with exceptions; the browser build keeps them.
add_compile_options(-fexceptions -Wno-deprecated-experimental-coroutine)
add_link_options(-fexceptions)
