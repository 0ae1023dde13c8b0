# Shared build settings and helpers.

function(kelvara_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra)
endfunction()

# Every .cpp of a folder goes into that folder's library, so adding a file needs no CMake edit.
function(kelvara_library target)
  cmake_parse_arguments(ARG "" "" "LINKS" ${ARGN})
  file(GLOB _sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  list(FILTER _sources INCLUDE REGEX "\\.cpp$")
  if(NOT _sources)
    # A folder whose code has not been written yet.
    add_library(${target} INTERFACE)
    target_include_directories(${target} INTERFACE ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(${target} INTERFACE ${ARG_LINKS})
    return()
  endif()
  file(GLOB _headers CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  add_library(${target} STATIC ${_sources} ${_headers})
  target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(${target} PUBLIC ${ARG_LINKS})
  kelvara_warnings(${target})
endfunction()

# One test executable per tests/<folder>/test_*.cpp, run by CTest with offscreen Qt and a private HOME.
function(kelvara_tests)
  cmake_parse_arguments(ARG "" "" "LINKS" ${ARGN})
  file(GLOB _tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/test_*.cpp)
  file(GLOB _helpers CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/helper_*.cpp)
  get_filename_component(_folder ${CMAKE_CURRENT_SOURCE_DIR} NAME)
  foreach(_src ${_tests})
    get_filename_component(_name ${_src} NAME_WE)
    set(_exe ${_folder}_${_name})
    add_executable(${_exe} ${_src} ${_helpers})
    target_link_libraries(${_exe} PRIVATE ${ARG_LINKS} kelvara_testsupport Qt6::Test)
    target_compile_definitions(${_exe} PRIVATE KELVARA_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
      KELVARA_BINARY_DIR="${PROJECT_BINARY_DIR}")
    kelvara_warnings(${_exe})
    add_test(NAME ${_exe} COMMAND ${_exe})
    set_tests_properties(${_exe} PROPERTIES
      ENVIRONMENT "QT_QPA_PLATFORM=offscreen;KELVARA_TEST_TMP=${CMAKE_CURRENT_BINARY_DIR}/tmp_${_name}"
      TIMEOUT 300)
  endforeach()
endfunction()
