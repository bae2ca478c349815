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
add_custom_command(TARGET kestrune POST_BUILD
  COMMAND $<TARGET_FILE:helpstore_pack> --append ${KS_HELP_TEXT_DIR} $<TARGET_FILE:kestrune>
  COMMENT "Appending the HelpStore to kestrune"
  VERBATIM)
