# Two checked builds, each in a build folder of its own (see scripts/):
#   NAMIDO_SANITIZE  the whole program and its tests under AddressSanitizer and
#                    UndefinedBehaviorSanitizer; any finding ends the process.
#   NAMIDO_FUZZ      only the fuzz targets of tests/fuzz and the code they
#                    reach, with clang's libFuzzer.
option(NAMIDO_SANITIZE "Build everything with ASan and UBSan" OFF)
option(NAMIDO_FUZZ "Build the libFuzzer targets only (needs clang)" OFF)

set(NAMIDO_SANITIZER_FLAGS -fsanitize=address,undefined -fno-sanitize-recover=all
    -fno-omit-frame-pointer)

if(NAMIDO_SANITIZE)
    add_compile_options(${NAMIDO_SANITIZER_FLAGS})
    add_link_options(-fsanitize=address,undefined)
endif()

if(NAMIDO_FUZZ)
    if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
        message(FATAL_ERROR "The fuzz targets need clang: configure with -DCMAKE_CXX_COMPILER=clang++ "
                            "(scripts/fuzz does).")
    endif()
    add_compile_options(-fsanitize=fuzzer-no-link ${NAMIDO_SANITIZER_FLAGS})
    add_link_options(-fsanitize=address,undefined)
endif()
