# cmake -DBUILD_DIR=BUILD -DPREFIX=PREFIX -P install_prefix.cmake: the build's component mindlark
# installed into a fresh PREFIX, as a person installs it.
file(REMOVE_RECURSE ${PREFIX})
# A DESTDIR from outside would send the files elsewhere.
unset(ENV{DESTDIR})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${PREFIX} --component mindlark
                RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "cmake --install ${BUILD_DIR} --prefix ${PREFIX} --component mindlark: ${status}")
endif()
