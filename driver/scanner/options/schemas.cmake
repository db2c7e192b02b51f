# Generates the option schemas' embedded texts from the JSON sources at build time, so that an
# edited schema_*.json reaches the library without a manual step; the texts live only in the
# build tree (schema_resources.cpp includes them). Included by driver/CMakeLists.txt after the
# QarnScannerQd library is defined:
#     include(${CMAKE_CURRENT_SOURCE_DIR}/scanner/options/schemas.cmake)
file(GLOB qarn_option_schemas CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/schemas/*.json)
set(qarn_option_schema_texts)
foreach(schema IN LISTS qarn_option_schemas)
  get_filename_component(schema_name ${schema} NAME)
  set(text ${CMAKE_CURRENT_BINARY_DIR}/generated/scanner/options/schemas/${schema_name}.inc)
  add_custom_command(
    OUTPUT ${text}
    COMMAND ${CMAKE_COMMAND} -DINPUT=${schema} -DOUTPUT=${text} -P ${CMAKE_CURRENT_LIST_DIR}/embed.cmake
    DEPENDS ${schema} ${CMAKE_CURRENT_LIST_DIR}/embed.cmake
    COMMENT "Embedding option schema ${schema_name}"
    VERBATIM)
  list(APPEND qarn_option_schema_texts ${text})
endforeach()
add_custom_target(QarnScannerQd_schemas DEPENDS ${qarn_option_schema_texts})
add_dependencies(QarnScannerQd_objs QarnScannerQd_schemas)
target_include_directories(QarnScannerQd_objs PRIVATE ${CMAKE_CURRENT_BINARY_DIR}/generated)
