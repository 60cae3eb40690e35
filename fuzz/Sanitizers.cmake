# Flags of the fuzz build: every target (JUCE included) with address and undefined-behaviour
# sanitizers and libFuzzer's coverage; any finding aborts the run.
if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message(FATAL_ERROR "VESK_BUILD_FUZZ needs clang (libFuzzer): configure a build dir of its own with "
                        "-DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ (scripts/fuzz does this).")
endif()

add_compile_options(-fsanitize=address,undefined,fuzzer-no-link -fno-sanitize-recover=all
                    -fno-omit-frame-pointer -g)
add_link_options(-fsanitize=address,undefined)
