# agenda_library(<name> [DEPS targets...])
# One static library per source folder; every .cpp/.h below the folder belongs to it.
function(agenda_library name)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS
       ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h ${CMAKE_CURRENT_SOURCE_DIR}/*.qrc)
  list(FILTER srcs EXCLUDE REGEX "/(tests?|bench)/")
  set(cpps ${srcs})
  list(FILTER cpps INCLUDE REGEX "\\.cpp$")
  if(NOT cpps)
    # A folder whose sources are not written yet: headers only.
    add_library(agenda_${name} INTERFACE)
    target_include_directories(agenda_${name} INTERFACE ${CMAKE_SOURCE_DIR}/src)
    target_link_libraries(agenda_${name} INTERFACE ${ARG_DEPS})
    return()
  endif()
  add_library(agenda_${name} STATIC ${srcs})
  target_include_directories(agenda_${name} PUBLIC ${CMAKE_SOURCE_DIR}/src)
  target_link_libraries(agenda_${name} PUBLIC ${ARG_DEPS})
  target_compile_options(agenda_${name} PRIVATE -Wall -Wextra -Wno-unused-parameter)
endfunction()

# agenda_test(<name> [DEPS targets...] [WIDGETS])
# One GoogleTest program per test folder; each test case becomes its own CTest test.
function(agenda_test name)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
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
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen;LC_ALL=C.UTF-8" TIMEOUT 300)
endfunction()
