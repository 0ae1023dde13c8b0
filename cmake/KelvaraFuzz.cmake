# The fuzz build (-DKELVARA_FUZZ=ON, clang, its own build folder; scripts/fuzz.sh makes it): every
# library of the project carries libFuzzer's coverage hooks and the address and undefined-behaviour
# checks, and the fuzz executables of bench/fuzz link those same libraries with libFuzzer's main.
# Qt and the system libraries stay as Debian ships them. Optimised a little for speed, with the
# program's own assertions kept.
if(NOT KELVARA_FUZZ)
  return()
endif()
if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  message(FATAL_ERROR "KELVARA_FUZZ needs clang: configure with -DCMAKE_CXX_COMPILER=clang++")
endif()
add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined
  -fno-omit-frame-pointer -O1)
add_link_options(-fsanitize=address,undefined)
