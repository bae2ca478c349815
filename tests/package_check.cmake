# Builds the Debian package with CPack into a scratch directory, unpacks it
# into a scratch root with dpkg -x, and runs the program from there: its
# version and a quiet run with a home of its own. Also checks that the
# package holds the man page, the completions and the README, and that its
# dependencies were read from the shared libraries: none for the static
# program, the C library's package for one linked to shared libraries.
# Arguments: BUILD_DIR, VERSION, STATIC (ON for a static program).

set(tmp /tmp)
if(DEFINED ENV{TMPDIR} AND IS_DIRECTORY "$ENV{TMPDIR}")
  set(tmp $ENV{TMPDIR})
endif()
string(RANDOM LENGTH 10 tag)
set(WORK_DIR ${tmp}/kspackage-${tag})

function(fail what)
  file(REMOVE_RECURSE ${WORK_DIR})
  message(FATAL_ERROR "package check: ${what}")
endfunction()

file(MAKE_DIRECTORY ${WORK_DIR}/root ${WORK_DIR}/home ${WORK_DIR}/cwd)
execute_process(COMMAND cpack -G DEB --config ${BUILD_DIR}/CPackConfig.cmake -B ${WORK_DIR}/pkg
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
file(GLOB debs ${WORK_DIR}/pkg/*.deb)
if(NOT rc EQUAL 0 OR NOT debs)
  fail("cpack -G DEB failed (${rc}): ${out}${err}")
endif()
list(GET debs 0 deb)

execute_process(COMMAND dpkg-deb -f ${deb} Package Version Depends OUTPUT_VARIABLE fields RESULT_VARIABLE rc)
if(NOT rc EQUAL 0 OR NOT fields MATCHES "Package: kestrune" OR NOT fields MATCHES "Version: ${VERSION}")
  fail("the package's control fields are not as built: ${fields}")
endif()
if(STATIC AND fields MATCHES "Depends: [^\n]*[a-z]")
  fail("the static program's package depends on shared libraries: ${fields}")
elseif(NOT STATIC AND NOT fields MATCHES "Depends: [^\n]*libc6")
  fail("the package's dependencies were not read from the shared libraries: ${fields}")
endif()

execute_process(COMMAND dpkg -x ${deb} ${WORK_DIR}/root RESULT_VARIABLE rc ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  fail("dpkg -x failed (${rc}): ${err}")
endif()
foreach(f usr/bin/kestrune usr/share/man/man1/kestrune.1 usr/share/doc/kestrune/README.md
          usr/share/bash-completion/completions/kestrune usr/share/zsh/site-functions/_kestrune
          usr/share/fish/vendor_completions.d/kestrune.fish)
  if(NOT EXISTS ${WORK_DIR}/root/${f})
    fail("${f} is not in the package")
  endif()
endforeach()

set(program ${WORK_DIR}/root/usr/bin/kestrune)
set(home ${WORK_DIR}/home)
set(run ${CMAKE_COMMAND} -E env --unset=KESTRUNE HOME=${home} XDG_DATA_HOME=${home}/data)
execute_process(COMMAND ${run} ${program} --version WORKING_DIRECTORY ${WORK_DIR}/cwd
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0 OR NOT out STREQUAL "kestrune ${VERSION}\n")
  fail("--version from the package gave ${rc}: ${out}${err}")
endif()
execute_process(COMMAND ${run} ${program} /X WORKING_DIRECTORY ${WORK_DIR}/cwd
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0 OR NOT EXISTS ${home}/data/kestrune/kestrune.dat)
  fail("the quiet run from the package ended with ${rc} and no data file: ${out}${err}")
endif()
# The help texts travelled with the program: a quiet run checks them at
# start and ends with a message without them; the summary reads back the
# record it opened.
execute_process(COMMAND ${run} ${program} --export=json WORKING_DIRECTORY ${WORK_DIR}/cwd
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0 OR NOT out MATCHES "\"key1\"")
  fail("the packaged program's data file holds no records (${rc}): ${out}${err}")
endif()
file(REMOVE_RECURSE ${WORK_DIR})
