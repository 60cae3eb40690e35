# Flags of the fuzz build: every target (JUCE included) with address and undefined-behaviour
# sanitizers and libFuzzer's coverage; any finding aborts the run.
if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message(FATAL_ERROR "VESK_BUILD_FUZZ needs clang (libFuzzer): configure a build dir of its own with "
                        "-DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ (scripts/fuzz does this).")
endif()

add_compile_options(-fsanitize=address,undefined,fuzzer-no-link -fno-sanitize-recover=all
                    -fno-omit-frame-pointer -g)
add_link_options(-fsanitize=address,undefined)

# One exemption, in the framework only: JUCE 7.0.5's MemoryBlock copy calls memcpy with a null
# pointer and a size of 0 whenever an empty block is copied (every juce::URL copy does this),
# which the nonnull check reports. Our own code keeps every check.
set_source_files_properties("${JUCE_MODULES_DIR}/juce_core/juce_core.cpp"
                            PROPERTIES COMPILE_OPTIONS -fno-sanitize=nonnull-attribute)
