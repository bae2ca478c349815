# Builds the HelpStore packer, packs help/text/*.txt into helpstore.bin and
# appends the block to the kestrune executable after every link.

add_executable(helpstore_pack ${CMAKE_SOURCE_DIR}/tools/helpstore_pack.cpp)
target_compile_options(helpstore_pack PRIVATE ${KS_WARNINGS})

set(KS_HELP_TEXT_DIR ${CMAKE_SOURCE_DIR}/help/text)
set(KS_HELPSTORE_BIN ${CMAKE_BINARY_DIR}/help/helpstore.bin)
# The glob is re-checked at build time, so a new manual.txt is picked up.
file(GLOB KS_HELP_TEXTS CONFIGURE_DEPENDS ${KS_HELP_TEXT_DIR}/*.txt)

add_custom_command(
  OUTPUT ${KS_HELPSTORE_BIN}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/help
  COMMAND $<TARGET_FILE:helpstore_pack> ${KS_HELP_TEXT_DIR} ${KS_HELPSTORE_BIN}
  DEPENDS helpstore_pack ${KS_HELP_TEXTS}
  COMMENT "Packing the HelpStore"
  VERBATIM)
add_custom_target(kestrune_helpstore DEPENDS ${KS_HELPSTORE_BIN})

# The executable is relinked when the block changes, and each link is
# followed by the append (which replaces a block appended before).
add_dependencies(kestrune kestrune_helpstore)
set_property(TARGET kestrune APPEND PROPERTY LINK_DEPENDS ${KS_HELPSTORE_BIN})

# The program finds its help records by record number, and the numbers are
# kept as settings pairs (at most 32767 records of 80 bytes, about 2.6 MB):
# the debug information goes into kestrune.debug beside the program (found
# by debuggers and symbolizers through the debug link) before the block is
# appended, and the program itself stays small.
set(KS_SPLIT_DEBUG)
if(CMAKE_OBJCOPY)
  set(KS_SPLIT_DEBUG
    COMMAND ${CMAKE_OBJCOPY} --only-keep-debug $<TARGET_FILE_NAME:kestrune> $<TARGET_FILE_NAME:kestrune>.debug
    COMMAND ${CMAKE_OBJCOPY} --strip-debug --add-gnu-debuglink=$<TARGET_FILE_NAME:kestrune>.debug
            $<TARGET_FILE_NAME:kestrune>)
endif()
add_custom_command(TARGET kestrune POST_BUILD
  ${KS_SPLIT_DEBUG}
  COMMAND $<TARGET_FILE:helpstore_pack> --append ${KS_HELP_TEXT_DIR} $<TARGET_FILE_NAME:kestrune>
  WORKING_DIRECTORY $<TARGET_FILE_DIR:kestrune>
  COMMENT "Appending the HelpStore to kestrune"
  VERBATIM)
