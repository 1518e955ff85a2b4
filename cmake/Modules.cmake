# stories_module(NAME DIRS dir... [EXCLUDE dir...] DEPS target...)
# A static library made of every .cpp under the given folders (recursively),
# leaving out the folders under EXCLUDE (a library of their own).
# Headers are included by their path from the project root.
function(stories_module name)
  cmake_parse_arguments(M "" "" "DIRS;EXCLUDE;DEPS" ${ARGN})
  set(sources)
  foreach(d ${M_DIRS})
    file(GLOB_RECURSE found CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/${d}/*.cpp")
    list(APPEND sources ${found})
  endforeach()
  foreach(x ${M_EXCLUDE})
    list(FILTER sources EXCLUDE REGEX "^${CMAKE_SOURCE_DIR}/${x}/")
  endforeach()
  if(sources)
    add_library(${name} STATIC ${sources})
    target_include_directories(${name} PUBLIC "${CMAKE_SOURCE_DIR}")
    target_link_libraries(${name} PUBLIC ${M_DEPS})
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE "${CMAKE_SOURCE_DIR}")
    target_link_libraries(${name} INTERFACE ${M_DEPS})
  endif()
endfunction()

# stories_test(NAME DIR dir DEPS target...)
# One GoogleTest executable of every .cpp in tests/<dir>, registered with CTest.
function(stories_test name)
  cmake_parse_arguments(T "" "DIR" "DEPS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/tests/${T_DIR}/*.cpp")
  if(NOT sources)
    return()
  endif()
  add_executable(${name} ${sources})
  target_link_libraries(${name} PRIVATE ${T_DEPS} GTest::gtest GTest::gtest_main GTest::gmock)
  target_compile_definitions(${name} PRIVATE
    STORIES_DATA_DIR="${STORIES_DATA_DIR}"
    STORIES_TEST_DIR="${CMAKE_SOURCE_DIR}/tests/${T_DIR}")
  include(GoogleTest)
  # Cases are named by their name generators; the printed value would only repeat
  # them (or show raw bytes), so CTest lists the names alone.
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 NO_PRETTY_VALUES)
endfunction()
