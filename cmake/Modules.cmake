# mindlark_module(NAME SOURCES ... DEPS ...): one static library per platform module,
# named platform_NAME, with includes rooted at the repository ("platform/base/log.h").
function(mindlark_module name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_library(platform_${name} STATIC ${ARG_SOURCES})
  target_include_directories(platform_${name} PUBLIC ${CMAKE_SOURCE_DIR} ${CMAKE_BINARY_DIR}/generated)
  target_link_libraries(platform_${name} PUBLIC ${ARG_DEPS})
endfunction()
