# Translation sets of the desktop program. A set is a list of sources (one
# CMake variable), its .ts files in the source tree, and the .qm files that
# lrelease makes from them, compiled into a resource collection of its own.
#
#   huvola_translation_set(<name> SOURCES_VAR <variable>
#                          TS <file.ts>... NAMES <resource name>... PREFIX <resource folder>)
#
# (NAMES: the .qm's name in the collection, one per .ts, same order) makes
# the object library <name>_resources (the collection, registered with
# Q_INIT_RESOURCE(<name>)), writes the source list to
# ${CMAKE_BINARY_DIR}/translations/<name>.lst for lupdate (the completeness
# test reads it too) and adds the set to the hand-run target
# `update_translations`, which refreshes the .ts files from the sources.
find_package(Qt5 5.15 REQUIRED COMPONENTS LinguistTools)

if(NOT TARGET update_translations)
  add_custom_target(update_translations
    COMMENT "Refreshing the .ts files from the sources")
endif()

function(huvola_translation_set name)
  cmake_parse_arguments(ARG "" "SOURCES_VAR;PREFIX" "TS;NAMES" ${ARGN})
  set(sources ${${ARG_SOURCES_VAR}})
  set(list_dir ${CMAKE_BINARY_DIR}/translations)
  set(list_file ${list_dir}/${name}.lst)
  list(JOIN sources "\n" list_text)
  file(CONFIGURE OUTPUT ${list_file} CONTENT "${list_text}\n")

  set_source_files_properties(${ARG_TS} PROPERTIES OUTPUT_LOCATION ${CMAKE_CURRENT_BINARY_DIR}/${name})
  qt5_add_translation(qm_files ${ARG_TS})

  set(qrc ${CMAKE_CURRENT_BINARY_DIR}/${name}/${name}.qrc)
  set(qrc_text "<!DOCTYPE RCC><RCC version=\"1.0\">\n<qresource prefix=\"${ARG_PREFIX}\">\n")
  foreach(qm qm_name IN ZIP_LISTS qm_files ARG_NAMES)
    string(APPEND qrc_text "  <file alias=\"${qm_name}\">${qm}</file>\n")
  endforeach()
  string(APPEND qrc_text "</qresource>\n</RCC>\n")
  file(CONFIGURE OUTPUT ${qrc} CONTENT "${qrc_text}")

  set(qrc_source ${CMAKE_CURRENT_BINARY_DIR}/qrc_${name}.cpp)
  add_custom_command(
    OUTPUT ${qrc_source}
    COMMAND Qt5::rcc --name ${name} --output ${qrc_source} ${qrc}
    DEPENDS ${qrc} ${qm_files}
    COMMENT "Compiling the translation collection ${name}"
    VERBATIM)
  add_library(${name}_resources OBJECT ${qrc_source})
  target_link_libraries(${name}_resources PRIVATE Qt5::Core)

  add_custom_target(update_translations_${name}
    COMMAND Qt5::lupdate -no-obsolete -locations none @${list_file} -ts ${ARG_TS}
    COMMENT "Refreshing the .ts files of ${name}"
    VERBATIM)
  add_dependencies(update_translations update_translations_${name})
endfunction()
