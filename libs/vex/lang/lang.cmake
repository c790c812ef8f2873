# The interface texts live in readable UTF-8 files (keys.txt and one <code>.txt
# per language). At build time a small tool checks them and turns them into
# C++ tables that become part of the vex library; a broken rule in a text file
# fails the build with its file and line.
set(GRANDIX_LANG_DIR ${CMAKE_CURRENT_SOURCE_DIR}/lang)

add_executable(grandix_langgen
  ${GRANDIX_LANG_DIR}/tool/langgen.cc
  ${GRANDIX_LANG_DIR}/textcatalog.cpp)
target_include_directories(grandix_langgen PRIVATE ${PROJECT_SOURCE_DIR}/libs)
grandix_warnings(grandix_langgen)

file(GLOB GRANDIX_LANG_FILES CONFIGURE_DEPENDS ${GRANDIX_LANG_DIR}/*.txt)
set(GRANDIX_LANG_TABLES ${CMAKE_CURRENT_BINARY_DIR}/generated/langtables.cpp)
add_custom_command(
  OUTPUT ${GRANDIX_LANG_TABLES}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_CURRENT_BINARY_DIR}/generated
  COMMAND grandix_langgen ${GRANDIX_LANG_DIR} ${GRANDIX_LANG_TABLES}
  DEPENDS grandix_langgen ${GRANDIX_LANG_FILES}
  COMMENT "Checking and compiling the interface texts"
  VERBATIM)
target_sources(vex PRIVATE ${GRANDIX_LANG_TABLES})
