# Shared build settings and helpers.

# KELVARA_SANITIZE=ON: address and undefined-behaviour checks on every target of the project; Qt
# and the system libraries stay as Debian ships them. Undefined behaviour stops the program so the test fails.
# The tests run with the checks' options below; leaks made wholly inside Qt or a system library
# are listed, with their reasons, in sanitizer_leaks.supp. An allocation that cannot be met
# returns null, as it does without the checks: the program refuses such a picture, and a test
# provokes exactly that.
#
# ThreadSanitizer instead (KELVARA_SANITIZE=thread) checks the threads of Kelvara's own code. Qt
# and the system libraries are not built with it: their own memory accesses are never seen, and
# with ignore_noninstrumented_modules neither are those the C library makes for them (allocating,
# freeing, copying), which their unseen internal locking would turn into false reports. Races that
# lie wholly inside Qt or a system library are listed, with their reasons, in tsan.supp; a race in
# Kelvara's own code is a fault to fix, never an entry. Allocations that cannot be met return null
# here too.
if(KELVARA_SANITIZE STREQUAL "thread")
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
  add_link_options(-fsanitize=thread)
  set(KELVARA_SANITIZER_ENV
    "TSAN_OPTIONS=ignore_noninstrumented_modules=1:allocator_may_return_null=1:second_deadlock_stack=1:suppressions=${CMAKE_CURRENT_LIST_DIR}/tsan.supp")
elseif(KELVARA_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
  set(KELVARA_SANITIZER_ENV
    "ASAN_OPTIONS=detect_stack_use_after_return=1:check_initialization_order=1:strict_init_order=1:allocator_may_return_null=1"
    "UBSAN_OPTIONS=print_stacktrace=1"
    "LSAN_OPTIONS=suppressions=${CMAKE_CURRENT_LIST_DIR}/sanitizer_leaks.supp")
endif()

function(kelvara_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra)
endfunction()

# A folder of links to one library's headers, laid out as the code includes them
# ("platform/picture/picture.h"). It is the only way to those headers: a target finds them only
# when it links the library, so an include that reaches up a layer does not compile.
function(kelvara_header_folder target headers out)
  file(RELATIVE_PATH _rel ${PROJECT_SOURCE_DIR}/src ${CMAKE_CURRENT_SOURCE_DIR})
  set(_root ${PROJECT_BINARY_DIR}/include/${target})
  file(REMOVE_RECURSE ${_root})
  file(MAKE_DIRECTORY ${_root}/${_rel})
  foreach(_header ${headers})
    get_filename_component(_name ${_header} NAME)
    file(CREATE_LINK ${_header} ${_root}/${_rel}/${_name} SYMBOLIC)
  endforeach()
  set(${out} ${_root} PARENT_SCOPE)
endfunction()

# Every .cpp of a folder goes into that folder's library, so adding a file needs no CMake edit;
# LINKS are the libraries below it whose headers it may use.
function(kelvara_library target)
  cmake_parse_arguments(ARG "" "" "LINKS" ${ARGN})
  file(GLOB _sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  file(GLOB _headers CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  kelvara_header_folder(${target} "${_headers}" _include)
  if(NOT _sources)
    # Headers only.
    add_library(${target} INTERFACE ${_headers})
    target_include_directories(${target} INTERFACE ${_include})
    target_link_libraries(${target} INTERFACE ${ARG_LINKS})
    return()
  endif()
  add_library(${target} STATIC ${_sources} ${_headers})
  # Every library that can hold variables, for the test that accounts for each one.
  set_property(GLOBAL APPEND PROPERTY KELVARA_STATIC_LIBRARIES ${target})
  target_include_directories(${target} PUBLIC ${_include})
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
    set(_env QT_QPA_PLATFORM=offscreen KELVARA_TEST_TMP=${CMAKE_CURRENT_BINARY_DIR}/tmp_${_name}
      ${KELVARA_SANITIZER_ENV})
    set_tests_properties(${_exe} PROPERTIES ENVIRONMENT "${_env}" TIMEOUT 300)
  endforeach()
endfunction()
