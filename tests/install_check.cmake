# Installs the build into a temporary prefix (plainly and with --strip), checks
# that the program arrives byte for byte with its man page and README, and
# runs the installed program quietly with a home of its own.
# Arguments: BUILD_DIR, BUILT (the built program). The work directory is a
# fresh one in the temporary directory: the data file's base name under it
# must stay within the program's 64 characters.

set(tmp /tmp)
if(DEFINED ENV{TMPDIR} AND IS_DIRECTORY "$ENV{TMPDIR}")
  set(tmp $ENV{TMPDIR})
endif()
string(RANDOM LENGTH 10 tag)
set(WORK_DIR ${tmp}/ksinstall-${tag})
if(EXISTS ${WORK_DIR})
  message(FATAL_ERROR "install check: ${WORK_DIR} exists already")
endif()

function(fail what)
  file(REMOVE_RECURSE ${WORK_DIR})
  message(FATAL_ERROR "install check: ${what}")
endfunction()

file(MAKE_DIRECTORY ${WORK_DIR}/home ${WORK_DIR}/cwd)
set(prefix ${WORK_DIR}/prefix)

foreach(variant plain strip)
  set(where ${prefix})
  set(extra)
  if(variant STREQUAL "strip")
    set(where ${WORK_DIR}/stripped)
    set(extra --strip)
  endif()
  execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${where} ${extra}
                  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    fail("cmake --install ${extra} failed (${rc}): ${out}${err}")
  endif()
  foreach(f bin/kestrune share/man/man1/kestrune.1 share/doc/kestrune/README.md
            share/bash-completion/completions/kestrune share/zsh/site-functions/_kestrune
            share/fish/vendor_completions.d/kestrune.fish)
    if(NOT EXISTS ${where}/${f})
      fail("${f} was not installed (${variant})")
    endif()
  endforeach()
  # The HelpStore sits after the program's code: any rewrite of the file
  # (stripping, RPATH edits) would lose or move it.
  file(SHA256 ${BUILT} built)
  file(SHA256 ${where}/bin/kestrune installed)
  if(NOT built STREQUAL installed)
    fail("the installed program differs from the built one (${variant})")
  endif()
endforeach()

set(program ${prefix}/bin/kestrune)
set(home ${WORK_DIR}/home)
set(run ${CMAKE_COMMAND} -E env --unset=KESTRUNE HOME=${home} XDG_DATA_HOME=${home}/data)

execute_process(COMMAND ${run} ${program} /? WORKING_DIRECTORY ${WORK_DIR}/cwd
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0 OR NOT out MATCHES "Usage: kestrune")
  fail("/? gave ${rc}: ${out}${err}")
endif()

# Twice: a new data file (its sample records come from the help texts), then
# the existing one.
foreach(pass new existing)
  execute_process(COMMAND ${run} ${program} /X /N WORKING_DIRECTORY ${WORK_DIR}/cwd
                  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    fail("the installed program's quiet run (${pass} data file) ended with ${rc}: ${out}${err}")
  endif()
endforeach()
set(data ${home}/data/kestrune/kestrune.dat)
if(NOT EXISTS ${data})
  fail("no data file under XDG_DATA_HOME (${data})")
endif()
file(SIZE ${data} size)
if(size LESS 1280)
  fail("the data file holds ${size} bytes only")
endif()
file(GLOB beside RELATIVE ${prefix}/bin ${prefix}/bin/*)
if(NOT beside STREQUAL "kestrune")
  fail("the installed program wrote beside itself: ${beside}")
endif()

file(REMOVE_RECURSE ${WORK_DIR})
