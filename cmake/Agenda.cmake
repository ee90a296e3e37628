# Precompiled headers. Each set is compiled once, by a small target of its own, and every library
# or test program of that level reuses it (REUSE_FROM): the Qt and GoogleTest headers are parsed
# three times in a whole build instead of once per source file. A source file never includes
# them by name; the compiler puts the set in front of it.
set(AGENDA_WARNINGS -Wall -Wextra -Wno-unused-parameter)
option(AGENDA_PCH "Precompile the Qt and GoogleTest headers" ON)
# Test programs compile their files four at a time (a unity build): the GoogleTest and Qt code each
# test file instantiates is then compiled once per batch. A test file whose file-local names clash
# with another's is set apart with SKIP_UNITY_BUILD_INCLUSION in its folder's CMakeLists.txt.
option(AGENDA_UNITY_TESTS "Compile the test files in batches" ON)

function(agenda_pch_target name header)
  cmake_parse_arguments(ARG "" "" "DEPS;OPTIONS" ${ARGN})
  set(stub ${CMAKE_BINARY_DIR}/pch/${name}.cpp)
  file(CONFIGURE OUTPUT ${stub} CONTENT "// compiles the precompiled header of ${name}\n")
  add_library(${name} OBJECT ${stub})
  set_target_properties(${name} PROPERTIES AUTOMOC OFF AUTORCC OFF AUTOUIC OFF)
  target_link_libraries(${name} PRIVATE ${ARG_DEPS})
  target_compile_options(${name} PRIVATE ${ARG_OPTIONS})
  target_precompile_headers(${name} PRIVATE ${CMAKE_SOURCE_DIR}/cmake/pch/${header})
endfunction()

if(AGENDA_PCH)
  agenda_pch_target(agenda_pch_core Core.h DEPS Qt6::Core OPTIONS ${AGENDA_WARNINGS})
  agenda_pch_target(agenda_pch_widgets Widgets.h DEPS Qt6::Widgets OPTIONS ${AGENDA_WARNINGS})
endif()

# agenda_use_pch(<target> core|widgets|tests)
function(agenda_use_pch target level)
  if(AGENDA_PCH AND TARGET agenda_pch_${level})
    target_precompile_headers(${target} REUSE_FROM agenda_pch_${level})
  endif()
endfunction()

# agenda_library(<name> [DEPS targets...] [PRIVATE_DEPS targets...] [PCH core|widgets])
# One static library per source folder; every .cpp/.h below the folder belongs to it. DEPS are
# the libraries its headers expose (linked PUBLIC); PRIVATE_DEPS the ones only its sources use.
function(agenda_library name)
  cmake_parse_arguments(ARG "" "PCH" "DEPS;PRIVATE_DEPS" ${ARGN})
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS
       ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h ${CMAKE_CURRENT_SOURCE_DIR}/*.qrc)
  list(FILTER srcs EXCLUDE REGEX "/(tests?|bench)/")
  set(cpps ${srcs})
  list(FILTER cpps INCLUDE REGEX "\\.cpp$")
  if(NOT cpps)
    # A folder whose sources are not written yet: headers only.
    add_library(agenda_${name} INTERFACE)
    target_include_directories(agenda_${name} INTERFACE ${CMAKE_SOURCE_DIR}/src)
    target_link_libraries(agenda_${name} INTERFACE ${ARG_DEPS} ${ARG_PRIVATE_DEPS})
    return()
  endif()
  add_library(agenda_${name} STATIC ${srcs})
  target_include_directories(agenda_${name} PUBLIC ${CMAKE_SOURCE_DIR}/src)
  target_link_libraries(agenda_${name} PUBLIC ${ARG_DEPS})
  if(ARG_PRIVATE_DEPS)
    target_link_libraries(agenda_${name} PRIVATE ${ARG_PRIVATE_DEPS})
  endif()
  target_compile_options(agenda_${name} PRIVATE ${AGENDA_WARNINGS})
  if(NOT ARG_PCH)
    set(ARG_PCH widgets)
  endif()
  agenda_use_pch(agenda_${name} ${ARG_PCH})
endfunction()

# Test code is compiled without optimisation: it runs once per test, and the code it exercises (the
# libraries) keeps the build type's flags. Half the compile time of a test file goes otherwise.
# Test files batched into one unit give their fixtures in unnamed namespaces to test classes of
# other files of the batch; GCC warns about that linkage, which is harmless within one program.
set(AGENDA_TEST_OPTIONS -O0 -Wno-subobject-linkage)

# Whether each test also runs under es_AR.UTF-8 (scripts/install-deps --pruebas generates it).
option(AGENDA_TEST_ES_AR "Run every test also under the es_AR.UTF-8 locale" ON)

# agenda_test(<name> [DEPS targets...] [PANTALLA json] [APARTE pattern])
# One GoogleTest program per test folder; each test case becomes its own CTest test. PANTALLA names
# a screen description of the offscreen platform (size, frame margins) for tests of how windows fit.
# APARTE leaves the tests its GoogleTest pattern names out of the discovery: the folder adds them as
# tests of their own (with a longer time or more processors).
function(agenda_test name)
  cmake_parse_arguments(ARG "" "PANTALLA;APARTE" "DEPS" ${ARGN})
  set(plataforma "offscreen")
  if(ARG_PANTALLA)
    set(plataforma "offscreen:configfile=${ARG_PANTALLA}")
  endif()
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  set(cpps ${srcs})
  list(FILTER cpps INCLUDE REGEX "\\.cpp$")
  if(NOT cpps)
    return()
  endif()
  add_executable(${name} ${srcs})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} agenda_testsupport GTest::gtest GTest::gmock)
  target_compile_definitions(${name} PRIVATE
    AGENDA_SOURCE_DIR="${CMAKE_SOURCE_DIR}" AGENDA_BINARY_DIR="${CMAKE_BINARY_DIR}")
  target_compile_options(${name} PRIVATE ${AGENDA_TEST_OPTIONS})
  agenda_use_pch(${name} tests)
  if(AGENDA_UNITY_TESTS)
    set_target_properties(${name} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 4)
  endif()
  # Every test runs twice: under C and under the locale of the users' desktops (es_AR.UTF-8, whose
  # numbers carry a decimal comma), named with the suffix ".es_AR". No result may depend on the
  # desktop's locale; both runs share one ctest, so they fill the processors together. The locale
  # goes as the test main's --regional= (a property takes one environment variable only).
  set(filtro "*")
  if(ARG_APARTE)
    set(filtro "-${ARG_APARTE}")
  endif()
  gtest_discover_tests(${name}
    EXTRA_ARGS --regional=C.UTF-8
    TEST_FILTER "${filtro}"
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=${plataforma}" TIMEOUT 300)
  if(AGENDA_TEST_ES_AR)
    gtest_discover_tests(${name}
      EXTRA_ARGS --regional=es_AR.UTF-8
      TEST_SUFFIX .es_AR
      TEST_FILTER "${filtro}"
      DISCOVERY_MODE PRE_TEST
      DISCOVERY_TIMEOUT 60
      PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=${plataforma}" TIMEOUT 300 LABELS es_AR)
  endif()
endfunction()
