# The reference Linux TWAIN manager, a test peer that nobody here wrote: built by its own script
# from ../shared/peers beside the source tree into the build tree, never copied into the project.
# Its sources folder is built into it, so there is one build per folder the tests use.
set(QARN_TWAIN_PEERS ${CMAKE_SOURCE_DIR}/../shared/peers CACHE PATH
  "The folder of the test peers (build-twain-dsm.sh and twain-dsm/)")
if(EXISTS ${QARN_TWAIN_PEERS}/build-twain-dsm.sh)
  set(QARN_REFERENCE_TWAIN_DSM ON)
else()
  set(QARN_REFERENCE_TWAIN_DSM OFF)
endif()

# qarn_reference_twain_manager(<name> <sources folder> <out variable>)
# Target reference_twain_dsm_<name> builds build/peers/<name>/libtwaindsm.so searching the
# folder; the variable gets the library's path. Without the peers the target does nothing and the
# library is missing: the tests that load it say so.
function(qarn_reference_twain_manager name sources out_var)
  set(out ${CMAKE_BINARY_DIR}/peers/${name})
  set(${out_var} ${out}/libtwaindsm.so PARENT_SCOPE)
  if(QARN_REFERENCE_TWAIN_DSM)
    file(GLOB peer_files ${QARN_TWAIN_PEERS}/twain-dsm/*.cpp ${QARN_TWAIN_PEERS}/twain-dsm/*.h)
    add_custom_command(OUTPUT ${out}/libtwaindsm.so
      COMMAND bash ${QARN_TWAIN_PEERS}/build-twain-dsm.sh ${out} ${sources}
      DEPENDS ${QARN_TWAIN_PEERS}/build-twain-dsm.sh ${peer_files}
      COMMENT "Building the reference TWAIN manager for ${sources}" VERBATIM)
    add_custom_target(reference_twain_dsm_${name} ALL DEPENDS ${out}/libtwaindsm.so)
  else()
    add_custom_target(reference_twain_dsm_${name})
  endif()
endfunction()

# The two folders the tests list sources from: the build's sources (with our manager's fakes),
# and the client bridge's fakes.
qarn_reference_twain_manager(twain-dsm-sources ${CMAKE_LIBRARY_OUTPUT_DIRECTORY}/twain
                             QARN_REFERENCE_DSM_SOURCES)
qarn_reference_twain_manager(twain-dsm-bridge-fakes
                             ${CMAKE_LIBRARY_OUTPUT_DIRECTORY}/twainbridge-fakes
                             QARN_REFERENCE_DSM_BRIDGE_FAKES)
