# Helpers that keep every folder's CMakeLists.txt short and uniform.

# zarvel_add_library(<name> SOURCES ... [DEPS ...])
# A static library `zarvel_<name>` with the alias `zarvel::<name>`; its public headers are
# included as "<folder>/<header>.h" from src/.
function(zarvel_add_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_library(zarvel_${name} STATIC ${ARG_SOURCES})
  add_library(zarvel::${name} ALIAS zarvel_${name})
  target_include_directories(zarvel_${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(zarvel_${name} PUBLIC ${ARG_DEPS})
endfunction()

# zarvel_add_test(<name> SOURCES ... [DEPS ...] [GUI] [LABELS ...] [TIMEOUT seconds])
# A GoogleTest executable whose tests CTest discovers when it runs (never at build time, so the
# build needs no display). GUI tests get a QApplication, the others a QCoreApplication.
function(zarvel_add_test name)
  cmake_parse_arguments(ARG "GUI" "TIMEOUT" "SOURCES;DEPS;LABELS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  if(ARG_GUI)
    target_link_libraries(${name} PRIVATE zarvel_test_main_gui)
  else()
    target_link_libraries(${name} PRIVATE zarvel_test_main)
  endif()
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} GTest::gtest GTest::gmock)
  target_compile_definitions(${name} PRIVATE
    ZARVEL_FIXTURES="${PROJECT_SOURCE_DIR}/tests/fixtures"
    ZARVEL_BIN_DIR="${CMAKE_RUNTIME_OUTPUT_DIRECTORY}")
  set(properties ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
  if(ARG_LABELS)
    list(APPEND properties LABELS ${ARG_LABELS})
  endif()
  if(ARG_TIMEOUT)
    list(APPEND properties TIMEOUT ${ARG_TIMEOUT})
  endif()
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST PROPERTIES ${properties} DISCOVERY_TIMEOUT 60)
endfunction()

# zarvel_add_fuzzer(<name> SOURCES ... [DEPS ...])
# A libFuzzer target and a smoke run of it under CTest (label "fuzz"; ZARVEL_FUZZ_SECONDS in the
# environment sets its length, 30 seconds by default). Seeds come from fuzz/corpus/<name>/ when that
# folder exists; what the run finds goes to the build folder, never into the sources.
function(zarvel_add_fuzzer name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS})
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  set(seeds)
  if(EXISTS ${PROJECT_SOURCE_DIR}/fuzz/corpus/${name})
    set(seeds ${PROJECT_SOURCE_DIR}/fuzz/corpus/${name})
  endif()
  add_test(NAME fuzz.${name}
    COMMAND ${PROJECT_SOURCE_DIR}/fuzz/run_fuzzer.sh $<TARGET_FILE:${name}>
            ${CMAKE_BINARY_DIR}/fuzz-work/${name} ${seeds})
  # No TIMEOUT of its own: the run ends itself after ZARVEL_FUZZ_SECONDS, and make fuzz gives
  # ctest a default timeout that fits its longer runs.
  set_tests_properties(fuzz.${name} PROPERTIES LABELS fuzz
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
endfunction()

# zarvel_embed_version(<target>)
# Links into an executable or shared library the ELF note that carries the project version
# (PROJECT_VERSION_MAJOR.MINOR.PATCH.TWEAK, missing parts 0), which FileVersionText reads back
# from the file. The note's object library `zarvel_version_note` is made on first use and built
# without sanitizers, whose redzones would pad the note out of its layout.
function(zarvel_embed_version target)
  if(NOT TARGET zarvel_version_note)
    add_library(zarvel_version_note OBJECT
      ${PROJECT_SOURCE_DIR}/src/base/version_note/version_note.cpp)
    target_include_directories(zarvel_version_note PRIVATE ${PROJECT_SOURCE_DIR}/src)
    target_compile_options(zarvel_version_note PRIVATE -fno-sanitize=all)
    foreach(part MAJOR MINOR PATCH TWEAK)
      set(value "${PROJECT_VERSION_${part}}")
      if(value STREQUAL "")
        set(value 0)
      endif()
      target_compile_definitions(zarvel_version_note PRIVATE ZARVEL_VERSION_${part}=${value})
    endforeach()
  endif()
  target_link_libraries(${target} PRIVATE zarvel_version_note)
endfunction()
