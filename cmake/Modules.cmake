# kv_add_library(NAME DIRS dir... [NO_RECURSE] [EXCLUDE file...] [LIBS lib...])
# A module library made of every .cpp below the given folders (relative to the
# project), so that adding a source file needs no edit here.
#
# The libraries are one-way layers: a library sees the headers of its own folders and
# of the libraries it links, and nothing else. Each library gets an include tree of
# its own in the build folder that links only its folders (or, for NO_RECURSE, only
# the headers of that folder itself) under their paths below src/, so that
# #include "startup/x.h" from a lower layer fails to compile instead of quietly
# creating a dependency that runs upward.
function(kv_add_library name)
  cmake_parse_arguments(ARG "NO_RECURSE" "" "DIRS;EXCLUDE;LIBS" ${ARGN})
  set(sources)
  set(tree ${PROJECT_BINARY_DIR}/layers/${name})
  file(REMOVE_RECURSE ${tree})
  foreach(dir IN LISTS ARG_DIRS)
    if(ARG_NO_RECURSE)
      file(GLOB found CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/${dir}/*.cpp)
    else()
      file(GLOB_RECURSE found CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/${dir}/*.cpp)
    endif()
    list(APPEND sources ${found})
    kv_expose_headers(${tree} ${dir} ${ARG_NO_RECURSE})
  endforeach()
  foreach(skip IN LISTS ARG_EXCLUDE)
    list(FILTER sources EXCLUDE REGEX "/${skip}$")
  endforeach()
  # A folder of headers alone (a test fixture) is still a library to link.
  if(NOT sources)
    set(stub ${CMAKE_CURRENT_BINARY_DIR}/${name}_empty.cpp)
    file(WRITE ${stub} "")
    list(APPEND sources ${stub})
  endif()
  add_library(${name} STATIC ${sources})
  target_include_directories(${name} PUBLIC ${tree})
  target_link_libraries(${name} PUBLIC ${ARG_LIBS})
endfunction()

# Links the headers of `dir` into `tree` under the same path as below src/ (tests/
# and tools/ folders keep their path below the project). A whole folder is one link;
# with NO_RECURSE each header of the folder itself is linked, so that its subfolders
# (other libraries) stay out of sight.
function(kv_expose_headers tree dir no_recurse)
  string(REGEX REPLACE "^src/" "" relative ${dir})
  if(relative STREQUAL dir)
    # tests/support/x and tools/x are included by their path below tests/ and tools/.
    string(REGEX REPLACE "^[^/]+/" "" relative ${dir})
  endif()
  get_filename_component(parent ${tree}/${relative} DIRECTORY)
  file(MAKE_DIRECTORY ${parent})
  if(no_recurse)
    file(MAKE_DIRECTORY ${tree}/${relative})
    file(GLOB headers CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/${dir}/*.h)
    foreach(header IN LISTS headers)
      get_filename_component(file ${header} NAME)
      file(CREATE_LINK ${header} ${tree}/${relative}/${file} SYMBOLIC)
    endforeach()
  else()
    file(CREATE_LINK ${PROJECT_SOURCE_DIR}/${dir} ${tree}/${relative} SYMBOLIC)
  endif()
endfunction()

# kv_add_tool(NAME DIR [LIBS lib...]): a command-line tool from every .cpp in DIR.
function(kv_add_tool name dir)
  cmake_parse_arguments(ARG "" "" "LIBS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${dir}/*.cpp)
  if(NOT sources)
    message(FATAL_ERROR "${name}: no sources in ${dir}")
  endif()
  add_executable(${name} ${sources})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS})
endfunction()

# kv_add_test(NAME [LIBS lib...]): a GoogleTest program from every .cpp in the
# calling folder, its cases registered with CTest under the folder's path below tests/
# as label, "_" for "/" (tests/platform/dos: platform_dos).
# A parameterised case is registered under the name its suite's name generator gives,
# without the printed parameter, so that CTest names are short and the same on every run.
function(kv_add_test name)
  cmake_parse_arguments(ARG "" "" "LIBS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  file(RELATIVE_PATH folder ${PROJECT_SOURCE_DIR}/tests ${CMAKE_CURRENT_SOURCE_DIR})
  string(REPLACE "/" "_" label ${folder})
  add_executable(${name} ${sources})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest_main)
  target_compile_definitions(${name} PRIVATE
    KV_SOURCE_DIR="${PROJECT_SOURCE_DIR}" KV_BINARY_DIR="${PROJECT_BINARY_DIR}")
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 NO_PRETTY_VALUES PROPERTIES LABELS ${label})
endfunction()
