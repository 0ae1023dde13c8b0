# The fuzz targets (-DKELVARA_FUZZ=ON): a clang build with the address and undefined-behaviour
# checks (KELVARA_SANITIZE=ON) whose code also carries libFuzzer's coverage hooks. The fuzz
# executables of bench/fuzz link the program's own libraries with libFuzzer's main; the unit tests
# of the same build run under the same checks (the hooks only count). scripts/build.sh --sanitize
# and scripts/fuzz.sh make this one build. Qt and the system libraries stay as Debian ships them.
# Optimised a little for speed, with the program's own assertions kept.
if(NOT KELVARA_FUZZ)
  return()
endif()
if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  message(FATAL_ERROR "KELVARA_FUZZ needs clang: configure with -DCMAKE_CXX_COMPILER=clang++")
endif()
add_compile_options(-fsanitize=fuzzer-no-link -O1)
