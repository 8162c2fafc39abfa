# Installs the build into a fresh prefix and checks what lands there:
# bin/k2cfg, which runs, and share/man/man1/k2cfg.1, which groff (when
# there) formats without a single warning.
string(RANDOM LENGTH 8 suffix)
set(prefix "${BUILD_DIR}/install-test-${suffix}")
file(REMOVE_RECURSE "${prefix}")

execute_process(COMMAND ${CMAKE_COMMAND} --install "${BUILD_DIR}" --prefix "${prefix}"
                RESULT_VARIABLE result OUTPUT_QUIET)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "cmake --install failed: ${result}")
endif()

set(program "${prefix}/bin/k2cfg")
set(manual "${prefix}/share/man/man1/k2cfg.1")
foreach(installed "${program}" "${manual}")
  if(NOT EXISTS "${installed}")
    file(REMOVE_RECURSE "${prefix}")
    message(FATAL_ERROR "not installed: ${installed}")
  endif()
endforeach()

execute_process(COMMAND "${program}" --version OUTPUT_VARIABLE version RESULT_VARIABLE result
                INPUT_FILE /dev/null)
file(READ "${manual}" installedManual)
file(READ "${SOURCE_DIR}/doc/k2cfg.1" sourceManual)
set(warnings "")
find_program(GROFF groff)
if(GROFF)
  execute_process(COMMAND "${GROFF}" -man -Tutf8 -ww -z "${manual}" ERROR_VARIABLE warnings)
else()
  message(STATUS "groff not found: the manual's markup is not checked")
endif()
file(REMOVE_RECURSE "${prefix}")

if(NOT result EQUAL 0 OR NOT version MATCHES "^k2cfg [0-9]")
  message(FATAL_ERROR "installed k2cfg --version: ${result} '${version}'")
endif()
if(NOT installedManual STREQUAL sourceManual)
  message(FATAL_ERROR "the installed manual differs from doc/k2cfg.1")
endif()
if(NOT warnings STREQUAL "")
  message(FATAL_ERROR "groff warns about the manual:\n${warnings}")
endif()
