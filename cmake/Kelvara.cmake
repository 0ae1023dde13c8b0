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

# The checked builds keep the debug information their reports need, file and line of every frame
# (inlined ones too), and no more: full debug information costs much of a build's time.
if(KELVARA_SANITIZE)
  add_compile_options(-g1)
endif()

# Linking: mold where it is installed (Debian's mold). The GNU linker spends seconds on each test
# program's debug information; mold a fraction of one.
option(KELVARA_MOLD "Link with mold when it is installed" ON)
if(KELVARA_MOLD)
  find_program(KELVARA_MOLD_LINKER mold)
  if(KELVARA_MOLD_LINKER)
    add_link_options(-fuse-ld=mold)
  endif()
endif()

function(kelvara_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Winvalid-pch)
endfunction()

# Precompiled headers. Most of a translation unit's time goes into parsing Qt's and the standard
# library's headers, so a layer's common ones are parsed once per build tree and reused
# (REUSE_FROM) by every target of that layer: a QtCore-only library gets no GUI header from it, so
# the layering holds. Libraries and programs take the QtCore or the QtWidgets headers from a donor
# made by kelvara_pch_donors(); each folder of tests has a donor of its own, with QtTest's headers,
# because QtTest names the folder in its definitions. A target whose definitions ever stopped
# matching its donor's would parse the headers itself (-Winvalid-pch says so). KELVARA_PCH=OFF
# builds without them.
# Measured here: clang loads a precompiled file lazily and saves most of a unit's parsing, while
# GCC maps the whole file (hundreds of megabytes with Qt's headers) into every unit and saves about
# what that costs. So they are on where clang builds (the checked builds) and off by default for GCC.
if(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  set(_pch_default ON)
else()
  set(_pch_default OFF)
endif()
option(KELVARA_PCH "Precompile Qt's and the standard library's headers" ${_pch_default})
set(KELVARA_PCH_CORE_HEADERS
  <algorithm> <array> <atomic> <chrono> <cmath> <cstdint> <cstdlib> <cstring> <functional> <limits>
  <memory> <mutex> <optional> <stdexcept> <string> <utility> <vector>
  <QByteArray> <QCoreApplication> <QDir> <QFile> <QFileInfo> <QList> <QLoggingCategory> <QObject>
  <QPointer> <QString> <QStringList> <QTimer> <QUrl> <QVariant>)
set(KELVARA_PCH_WIDGETS_HEADERS ${KELVARA_PCH_CORE_HEADERS}
  <QApplication> <QColor> <QGuiApplication> <QImage> <QPainter> <QRect> <QScreen> <QWidget>)
set(KELVARA_PCH_TEST_HEADERS ${KELVARA_PCH_WIDGETS_HEADERS}
  <QSignalSpy> <QTemporaryDir> <QTest>)

# kelvara_pch_donor(name CORE|WIDGETS|TEST link...): a target with no code of its own that
# precompiles that layer's headers with the definitions its links bring.
function(kelvara_pch_donor name kind)
  if(NOT KELVARA_PCH)
    return()
  endif()
  set(_source ${CMAKE_CURRENT_BINARY_DIR}/${name}.cpp)
  file(CONFIGURE OUTPUT ${_source} CONTENT "// Holds precompiled headers only.\n")
  add_library(${name} OBJECT ${_source})
  set_target_properties(${name} PROPERTIES AUTOMOC OFF)
  target_link_libraries(${name} PRIVATE ${ARGN})
  target_precompile_headers(${name} PRIVATE ${KELVARA_PCH_${kind}_HEADERS})
  kelvara_warnings(${name})
  kelvara_pch_without_moc(${name} ${name})
endfunction()

# The precompiled header is one of each target's sources; moc has nothing to find in it and would
# otherwise read all of Qt's headers again for every target.
function(kelvara_pch_without_moc target donor)
  get_target_property(_dir ${donor} BINARY_DIR)
  set_source_files_properties(${_dir}/CMakeFiles/${donor}.dir/cmake_pch.hxx TARGET_DIRECTORY ${target}
    PROPERTIES SKIP_AUTOGEN ON)
endfunction()

# The donors of the libraries and programs, made once every directory-wide option is set (they must
# be compiled with the very flags of the targets that reuse them).
macro(kelvara_pch_donors)
  kelvara_pch_donor(kelvara_pch_CORE CORE Qt6::Core)
  kelvara_pch_donor(kelvara_pch_WIDGETS WIDGETS Qt6::Core Qt6::Gui Qt6::Widgets)
endmacro()

# kelvara_use_pch(target donor): the target parses the donor's headers from its precompiled file.
function(kelvara_use_pch target donor)
  if(KELVARA_PCH)
    target_precompile_headers(${target} REUSE_FROM ${donor})
    kelvara_pch_without_moc(${target} ${donor})
  endif()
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
  # A library that can use QtWidgets, directly or through a library below it, takes the widgets'
  # precompiled headers; the others QtCore's.
  set(_pch CORE)
  foreach(_link ${ARG_LINKS})
    if(_link STREQUAL "Qt6::Widgets")
      set(_pch WIDGETS)
    elseif(TARGET ${_link} AND _link MATCHES "^kelvara_")
      get_target_property(_below ${_link} KELVARA_PCH_KIND)
      if(_below STREQUAL "WIDGETS")
        set(_pch WIDGETS)
      endif()
    endif()
  endforeach()
  if(NOT _sources)
    # Headers only.
    add_library(${target} INTERFACE ${_headers})
    target_include_directories(${target} INTERFACE ${_include})
    target_link_libraries(${target} INTERFACE ${ARG_LINKS})
    set_property(TARGET ${target} PROPERTY KELVARA_PCH_KIND ${_pch})
    return()
  endif()
  if(KELVARA_LIBRARIES_FROM AND NOT "kelvara_config" IN_LIST ARG_LINKS)
    # Nothing of the build settings in it: the other build's library serves as it is.
    file(RELATIVE_PATH _rel ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
    add_library(${target} STATIC IMPORTED GLOBAL)
    set_target_properties(${target} PROPERTIES
      IMPORTED_LOCATION ${KELVARA_LIBRARIES_FROM}/${_rel}/lib${target}.a KELVARA_PCH_KIND ${_pch})
    target_include_directories(${target} INTERFACE ${_include})
    target_link_libraries(${target} INTERFACE ${ARG_LINKS})
    return()
  endif()
  add_library(${target} STATIC ${_sources} ${_headers})
  set_property(TARGET ${target} PROPERTY KELVARA_PCH_KIND ${_pch})
  kelvara_use_pch(${target} kelvara_pch_${_pch})
  # Every library that can hold variables, for the test that accounts for each one.
  set_property(GLOBAL APPEND PROPERTY KELVARA_STATIC_LIBRARIES ${target})
  target_include_directories(${target} PUBLIC ${_include})
  target_link_libraries(${target} PUBLIC ${ARG_LINKS})
  kelvara_warnings(${target})
endfunction()

# A test's class goes through moc as its own step (the source includes "<name>.moc"), without the
# include paths: moc has all it needs in the test's source, and following the includes (all of
# QtTest's and QtWidgets' headers, for every test) was nearly all of automoc's time. The output is
# the same as automoc's. moc still sees the compiler's own definitions, as under automoc.
file(MAKE_DIRECTORY ${PROJECT_BINARY_DIR}/generated)
execute_process(COMMAND ${CMAKE_CXX_COMPILER} -dM -E -x c++ /dev/null
  OUTPUT_FILE ${PROJECT_BINARY_DIR}/generated/moc_predefs.h ERROR_QUIET)
function(kelvara_test_moc target source)
  get_filename_component(_name ${source} NAME_WE)
  set(_dir ${CMAKE_CURRENT_BINARY_DIR}/${target}_moc)
  set(_moc ${_dir}/${_name}.moc)
  # Ninja makes an output's folder itself, Make does not.
  file(MAKE_DIRECTORY ${_dir})
  add_custom_command(OUTPUT ${_moc}
    COMMAND Qt6::moc --include ${PROJECT_BINARY_DIR}/generated/moc_predefs.h ${source} -o ${_moc}
    DEPENDS ${source} Qt6::moc VERBATIM)
  set_source_files_properties(${_moc} PROPERTIES HEADER_FILE_ONLY ON)
  target_sources(${target} PRIVATE ${_moc})
  target_include_directories(${target} PRIVATE ${_dir})
  set_target_properties(${target} PROPERTIES AUTOMOC OFF)
endfunction()

# One test executable per tests/<folder>/test_*.cpp, run by CTest with offscreen Qt and a private HOME.
function(kelvara_tests)
  cmake_parse_arguments(ARG "" "" "LINKS" ${ARGN})
  file(GLOB _tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/test_*.cpp)
  file(GLOB _helpers CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/helper_*.cpp)
  get_filename_component(_folder ${CMAKE_CURRENT_SOURCE_DIR} NAME)
  set(_definitions KELVARA_SOURCE_DIR="${PROJECT_SOURCE_DIR}" KELVARA_BINARY_DIR="${PROJECT_BINARY_DIR}")
  set(_links ${ARG_LINKS} kelvara_testsupport Qt6::Test)
  set(_pch ${_folder}_tests_pch)
  kelvara_pch_donor(${_pch} TEST ${_links})
  # The folder's helpers are compiled once, into a library every test of the folder links.
  set(_helper_library)
  if(_helpers)
    set(_helper_library ${_folder}_test_helpers)
    add_library(${_helper_library} STATIC ${_helpers})
    target_link_libraries(${_helper_library} PUBLIC ${_links})
    target_compile_definitions(${_helper_library} PRIVATE ${_definitions})
    kelvara_warnings(${_helper_library})
    kelvara_use_pch(${_helper_library} ${_pch})
  endif()
  foreach(_src ${_tests})
    get_filename_component(_name ${_src} NAME_WE)
    set(_exe ${_folder}_${_name})
    add_executable(${_exe} ${_src})
    target_link_libraries(${_exe} PRIVATE ${_helper_library} ${_links})
    target_compile_definitions(${_exe} PRIVATE ${_definitions})
    kelvara_warnings(${_exe})
    kelvara_use_pch(${_exe} ${_pch})
    kelvara_test_moc(${_exe} ${_src})
    add_test(NAME ${_exe} COMMAND ${_exe})
    set(_env QT_QPA_PLATFORM=offscreen KELVARA_TEST_TMP=${CMAKE_CURRENT_BINARY_DIR}/tmp_${_name}
      ${KELVARA_SANITIZER_ENV})
    set_tests_properties(${_exe} PROPERTIES ENVIRONMENT "${_env}" TIMEOUT 300)
  endforeach()
endfunction()
