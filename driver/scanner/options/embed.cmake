# Turns an option schema (JSON) into the raw string literal the driver's resource table
# includes: cmake -DINPUT=<schema.json> -DOUTPUT=<schema.json.inc> -P embed.cmake
if(NOT INPUT OR NOT OUTPUT)
  message(FATAL_ERROR "embed.cmake needs -DINPUT=<json> and -DOUTPUT=<inc>")
endif()
file(READ "${INPUT}" text)
string(FIND "${text}" ")qarn_schema\"" clash)
if(NOT clash EQUAL -1)
  message(FATAL_ERROR "${INPUT} holds the literal's closing delimiter")
endif()
set(content "R\"qarn_schema(${text})qarn_schema\"\n")
# Rewrite only on change, so an unchanged schema does not rebuild the resource table.
if(EXISTS "${OUTPUT}")
  file(READ "${OUTPUT}" old)
  if(old STREQUAL content)
    return()
  endif()
endif()
file(WRITE "${OUTPUT}" "${content}")
