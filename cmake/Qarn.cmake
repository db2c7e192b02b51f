# Helpers shared by every layer's CMakeLists.

# qarn_library(<Name> SOURCES ... [INCLUDE dirs...] [PRIVATE_INCLUDE dirs...]
#              [LIBS public-libs...] [PRIVATE_LIBS libs...])
# Builds an OBJECT library <Name>_objs (so tests can reach the library's internals) and the
# shared library lib<Name>.so from it. Exports are marked with their library's export macro;
# everything else stays hidden.
function(qarn_library name)
  cmake_parse_arguments(Q "" "" "SOURCES;INCLUDE;PRIVATE_INCLUDE;LIBS;PRIVATE_LIBS" ${ARGN})
  add_library(${name}_objs OBJECT ${Q_SOURCES})
  target_include_directories(${name}_objs PUBLIC ${Q_INCLUDE} PRIVATE ${Q_PRIVATE_INCLUDE})
  target_link_libraries(${name}_objs PUBLIC ${Q_LIBS} Threads::Threads PRIVATE ${Q_PRIVATE_LIBS})
  target_compile_definitions(${name}_objs PRIVATE QARN_BUILDING_${name})
  add_library(${name} SHARED $<TARGET_OBJECTS:${name}_objs>)
  target_include_directories(${name} PUBLIC ${Q_INCLUDE})
  target_link_libraries(${name} PUBLIC ${Q_LIBS} Threads::Threads PRIVATE ${Q_PRIVATE_LIBS})
  target_link_options(${name} PRIVATE -Wl,--no-undefined)
endfunction()

# qarn_test_folders(<var> <test name>)
# The temp folder of a test program of its own (short, for socket paths), so programs that run in
# parallel never share device lock files, sockets or temp names: sets <var> to
# "TMPDIR=<folder>;XDG_RUNTIME_DIR=<folder>/run" and <var>_TMPDIR to the folder. The runtime
# folder is private (0700), as Qt and the device locks take only such a folder; the temp folder
# stays open to the user some tests run as.
function(qarn_test_folders var name)
  string(MD5 tmp_hash "${CMAKE_BINARY_DIR}/${name}")
  string(SUBSTRING ${tmp_hash} 0 12 tmp_hash)
  set(tmp_dir /tmp/qarn-test-${tmp_hash})
  file(MAKE_DIRECTORY ${tmp_dir}/run)
  file(CHMOD ${tmp_dir}/run PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)
  set(${var} "TMPDIR=${tmp_dir};XDG_RUNTIME_DIR=${tmp_dir}/run" PARENT_SCOPE)
  set(${var}_TMPDIR ${tmp_dir} PARENT_SCOPE)
endfunction()
# The test programs run through this, which empties those folders when the program ends.
set(QARN_TEST_SESSION ${CMAKE_CURRENT_LIST_DIR}/test-session.sh)

# qarn_test_own_folders(<test>...)
# Gives tests registered by hand (scripts run through ${QARN_TEST_SESSION}) the temp and runtime
# folders of their own, after the environment they have: what they make goes there, never into
# /tmp or another test's folder, and the wrapper or the leftovers check removes it.
function(qarn_test_own_folders)
  foreach(test IN LISTS ARGN)
    qarn_test_folders(folders ${test})
    set_property(TEST ${test} APPEND PROPERTY ENVIRONMENT ${folders})
  endforeach()
endfunction()

# qarn_test(<name> SOURCES ... [LIBS ...] [LABELS ...] [ENV VAR=VALUE ...])
# One GoogleTest program under build/bin/tests, registered with ctest under its name.
# Test programs never write into the real account's folders: libraries that log or keep settings
# from the moment they load find these per-build folders instead.
# Nor do they take the machine's language: a TWAIN host without our application's config.ini
# shows the language of the locale's messages, which the tests fix to the default language
# (a test of that choice sets its own).
set(QARN_TEST_HOME ${CMAKE_BINARY_DIR}/testenv)
set(QARN_TEST_HOME_ENV
  "LOCALAPPDATA=${QARN_TEST_HOME}/local;XDG_DATA_HOME=${QARN_TEST_HOME}/data;XDG_CONFIG_HOME=${QARN_TEST_HOME}/config;LC_ALL=;LC_MESSAGES=zh_CN.UTF-8")

function(qarn_test name)
  cmake_parse_arguments(Q "" "" "SOURCES;LIBS;LABELS;ENV" ${ARGN})
  add_executable(${name} ${Q_SOURCES})
  target_link_libraries(${name} PRIVATE ${Q_LIBS} GTest::gtest GTest::gtest_main GTest::gmock Threads::Threads)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bin/tests
                                           BUILD_RPATH "$ORIGIN/../../lib")
  add_test(NAME ${name} COMMAND ${QARN_TEST_SESSION} $<TARGET_FILE:${name}>)
  qarn_test_folders(folders ${name})
  set_tests_properties(${name} PROPERTIES TIMEOUT 600 LABELS "${Q_LABELS}"
    ENVIRONMENT "QARN_SOURCE_DIR=${CMAKE_SOURCE_DIR};QARN_BINARY_DIR=${CMAKE_BINARY_DIR};${folders};${QARN_TEST_HOME_ENV};${Q_ENV}")
endfunction()

# qarn_test_again(<name> <second name> [ARGS ...] [ENV VAR=VALUE ...])
# The test program <name> registered once more (under a second TWAIN manager, say) with its
# labels, time-out and environment as they are now, a temp folder of its own, and ENV after them.
function(qarn_test_again name again)
  cmake_parse_arguments(Q "" "" "ARGS;ENV" ${ARGN})
  add_test(NAME ${again} COMMAND ${QARN_TEST_SESSION} $<TARGET_FILE:${name}> ${Q_ARGS})
  # A target of the test's name, as every test has one: building it builds the program.
  add_custom_target(${again})
  add_dependencies(${again} ${name})
  get_test_property(${name} LABELS labels)
  get_test_property(${name} ENVIRONMENT env)
  list(FILTER env EXCLUDE REGEX "^(TMPDIR|XDG_RUNTIME_DIR)=")
  qarn_test_folders(folders ${again})
  set_tests_properties(${again} PROPERTIES TIMEOUT 600 LABELS "${labels}"
    ENVIRONMENT "${env};${folders};${Q_ENV}")
endfunction()

# qarn_glob_tests(<prefix> <dir> [LIBS ...] [LABELS ...])
# Every <dir>/test_*.cpp becomes its own test program <prefix>_<stem>, so several people can add
# tests to one folder without touching its CMakeLists. <dir>/support/*.cpp, when present, is
# built once as the object library <prefix>_test_support and linked into each of them (an object
# library, so that what its files set up before main and the hooks they define reach every
# program; it comes after the LIBS on the link line, as the support sources did, so that the
# order in which static objects are made and destroyed stays the same). Test programs and their
# support include from <dir> ("support/...h"). A file named test_*_threads.cpp also gets the
# label "threads": those programs run again under ThreadSanitizer.
function(qarn_glob_tests prefix dir)
  cmake_parse_arguments(Q "" "" "LIBS;LABELS" ${ARGN})
  file(GLOB tests CONFIGURE_DEPENDS ${dir}/test_*.cpp)
  file(GLOB support CONFIGURE_DEPENDS ${dir}/support/*.cpp)
  set(support_lib)
  if(support)
    set(support_lib ${prefix}_test_support)
    add_library(${support_lib} OBJECT ${support})
    target_include_directories(${support_lib} PUBLIC ${dir})
    target_link_libraries(${support_lib} PUBLIC ${Q_LIBS} GTest::gtest GTest::gmock Threads::Threads)
  endif()
  foreach(t IN LISTS tests)
    get_filename_component(stem ${t} NAME_WE)
    string(REGEX REPLACE "^test_" "" stem ${stem})
    set(labels ${prefix} ${Q_LABELS})
    if(stem MATCHES "_threads$")
      list(APPEND labels threads)
    endif()
    qarn_test(${prefix}_${stem} SOURCES ${t} LIBS ${Q_LIBS} ${support_lib} LABELS ${labels})
    target_include_directories(${prefix}_${stem} PRIVATE ${dir})
  endforeach()
endfunction()

# qarn_fuzz_target(<name> SOURCES harness.cpp ... [INCLUDE dirs...] [LIBS ...] [DEFINES ...]
#                  SEEDS dirs... [ENV VAR=VALUE ...] [MEMORY_MB n])
# The libFuzzer target fuzz_<name> under build/bin/fuzz. The normal build links it with our
# replay main, and ctest (test fuzz_<name>, label "fuzz") feeds it every file of its seed
# folders and of crashes/<name> beside the harness, where findings are saved once mended (a
# new crashes folder is seen at the next configure). With MEMORY_MB the replay fails when the
# program's peak resident memory passes n MB (checked in builds without sanitizers). With
# QARN_LIBFUZZER (a clang tree the scripts/fuzz*.sh configure) the same target is linked with
# libFuzzer instead. Either way <build>/fuzz-seeds/<name> lists its seed folders, one a line,
# for scripts/fuzz.sh.
option(QARN_LIBFUZZER "Link the fuzz targets with libFuzzer (clang) instead of the replay main" OFF)
set(QARN_FUZZ_REPLAY_MAIN ${CMAKE_CURRENT_LIST_DIR}/fuzz_replay_main.cpp)
function(qarn_fuzz_target name)
  cmake_parse_arguments(Q "" "MEMORY_MB" "SOURCES;INCLUDE;LIBS;DEFINES;SEEDS;ENV" ${ARGN})
  set(target fuzz_${name})
  string(REPLACE ";" "\n" seed_lines "${Q_SEEDS}")
  file(WRITE ${CMAKE_BINARY_DIR}/fuzz-seeds/${name} "${seed_lines}\n")
  add_executable(${target} ${Q_SOURCES})
  target_include_directories(${target} PRIVATE ${Q_INCLUDE})
  target_compile_definitions(${target} PRIVATE ${Q_DEFINES})
  target_link_libraries(${target} PRIVATE ${Q_LIBS} Threads::Threads)
  set_target_properties(${target} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bin/fuzz
                                             BUILD_RPATH "$ORIGIN/../../lib")
  if(QARN_LIBFUZZER)
    target_link_options(${target} PRIVATE -fsanitize=fuzzer)
    return()
  endif()
  target_sources(${target} PRIVATE ${QARN_FUZZ_REPLAY_MAIN})
  list(GET Q_SOURCES 0 harness)
  get_filename_component(harness_dir ${harness} DIRECTORY)
  set(inputs ${Q_SEEDS})
  if(IS_DIRECTORY ${harness_dir}/crashes/${name})
    list(APPEND inputs ${harness_dir}/crashes/${name})
  endif()
  add_test(NAME ${target} COMMAND ${QARN_TEST_SESSION} $<TARGET_FILE:${target}> ${inputs})
  if(Q_MEMORY_MB)
    list(APPEND Q_ENV QARN_FUZZ_REPLAY_MEMORY_MB=${Q_MEMORY_MB})
  endif()
  qarn_test_folders(folders ${target})
  set_tests_properties(${target} PROPERTIES TIMEOUT 600 LABELS fuzz
    ENVIRONMENT "${folders};QARN_REGISTRY=${folders_TMPDIR}/no-registry.ini;${QARN_TEST_HOME_ENV};${Q_ENV}")
endfunction()
