# Where `cmake --install` and the Debian package put things. Included before the layers, so that
# a library that looks for its installed data can be told the folder at build time.
#
# Relative folders are under CMAKE_INSTALL_PREFIX; the absolute ones are where other programs
# look (SANE's dll loader, TWAIN managers, udev), whatever the prefix.
# The suite installs where its Debian package does, under /usr (a prefix given when configuring
# holds; a build folder configured with the former default, /usr/local, moves once).
if(CMAKE_INSTALL_PREFIX_INITIALIZED_TO_DEFAULT OR
   (NOT DEFINED QARN_INSTALL_PREFIX_SETTLED AND DEFINED CACHE{QARN_TWAIN_SOURCE_DIR} AND
    CMAKE_INSTALL_PREFIX STREQUAL "/usr/local"))
  set(CMAKE_INSTALL_PREFIX /usr CACHE PATH "Install path prefix" FORCE)
endif()
set(QARN_INSTALL_PREFIX_SETTLED ON CACHE INTERNAL "The install prefix default was applied")

set(QARN_BRAND Tervana)
string(TOLOWER ${QARN_BRAND} QARN_BRAND_LOWER)

if(CMAKE_LIBRARY_ARCHITECTURE)
  set(qarn_multiarch_libdir lib/${CMAKE_LIBRARY_ARCHITECTURE})
else()
  set(qarn_multiarch_libdir lib)
endif()
# The suite's libraries are its own: no other package links them, so they live in the package's
# private folder, not in the loader's public one (a build folder configured with the former
# default, the public folder itself, moves once).
set(QARN_PACKAGE_NAME ${QARN_BRAND_LOWER}-scan)
if(DEFINED CACHE{QARN_INSTALL_LIBDIR} AND NOT DEFINED QARN_INSTALL_LIBDIR_PRIVATE AND
   QARN_INSTALL_LIBDIR STREQUAL qarn_multiarch_libdir)
  unset(QARN_INSTALL_LIBDIR CACHE)
endif()
set(QARN_INSTALL_LIBDIR_PRIVATE ON CACHE INTERNAL "The private library folder default was applied")
set(QARN_INSTALL_LIBDIR ${qarn_multiarch_libdir}/${QARN_PACKAGE_NAME} CACHE STRING
  "Folder of the installed libraries, under the prefix")
set(QARN_INSTALL_BINDIR bin CACHE STRING "Folder of the installed programs, under the prefix")
set(QARN_INSTALL_DATADIR share/${QARN_BRAND_LOWER} CACHE STRING
  "Folder of the installed language packs and manuals, under the prefix")
set(QARN_SANE_BACKEND_DIR /usr/${qarn_multiarch_libdir}/sane CACHE PATH
  "Folder where SANE's dll loader looks for backends")
set(QARN_SANE_CONFIG_DIR /etc/sane.d CACHE PATH "SANE's configuration folder")
set(QARN_TWAIN_SOURCE_DIR /usr/local/lib/twain/${QARN_BRAND} CACHE PATH
  "Folder of the installed TWAIN data sources (TWAIN managers search /usr/local/lib/twain)")
find_package(PkgConfig QUIET)
set(qarn_udev_dir /lib/udev)
if(PkgConfig_FOUND)
  pkg_get_variable(qarn_udev_pc_dir udev udevdir)
  if(qarn_udev_pc_dir)
    set(qarn_udev_dir ${qarn_udev_pc_dir})
  endif()
endif()
set(QARN_UDEV_RULES_DIR ${qarn_udev_dir}/rules.d CACHE PATH "Folder of the installed udev rule")
# The registry stand-in the installed data sources read their driver folder from (the default
# file of the base library's registry reader).
set(QARN_REGISTRY_FILE /etc/qarn/registry.ini)
set(QARN_UDEV_RULE_FILE 60-${QARN_BRAND_LOWER}-scanners.rules)
set(QARN_METAINFO_FILE com.${QARN_BRAND_LOWER}.scan.metainfo.xml)

set(QARN_INSTALL_FULL_LIBDIR ${CMAKE_INSTALL_PREFIX}/${QARN_INSTALL_LIBDIR})
set(QARN_INSTALL_FULL_DATADIR ${CMAKE_INSTALL_PREFIX}/${QARN_INSTALL_DATADIR})
