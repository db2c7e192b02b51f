# Removes what `cmake --install` put (the build's install_manifest.txt), under $DESTDIR when it
# is set, then the suite's own folders when they are left empty. Folders other software shares
# (the SANE, udev, icon and library folders) stay.
#
#   cmake -DMANIFEST=<build>/install_manifest.txt -DOWN_FOLDERS=<a;b> -P uninstall.cmake
if(NOT EXISTS "${MANIFEST}")
  message(FATAL_ERROR "Nothing to uninstall: ${MANIFEST} is missing (install first)")
endif()
file(STRINGS "${MANIFEST}" installed)
set(failed)
foreach(file IN LISTS installed)
  set(path "$ENV{DESTDIR}${file}")
  if(EXISTS "${path}" OR IS_SYMLINK "${path}")
    message(STATUS "Removing: ${path}")
    file(REMOVE "${path}")
    if(EXISTS "${path}" OR IS_SYMLINK "${path}")
      list(APPEND failed "${path}")
    endif()
  endif()
endforeach()
# Deepest first: a folder of the suite's goes when nothing is left in it.
foreach(folder IN LISTS OWN_FOLDERS)
  set(path "$ENV{DESTDIR}${folder}")
  if(IS_DIRECTORY "${path}")
    file(GLOB left "${path}/*" "${path}/.*")
    if(NOT left)
      message(STATUS "Removing: ${path}/")
      execute_process(COMMAND rmdir "${path}")
    endif()
  endif()
endforeach()
if(failed)
  message(FATAL_ERROR "Could not remove: ${failed}")
endif()
