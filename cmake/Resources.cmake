# Embedded resources, taken from VESK_RESOURCE_DIR at build time (never copied into the tree).

juce_add_binary_data(VeskPianoData
    HEADER_NAME PianoData.h
    NAMESPACE PianoData
    SOURCES ${VESK_PIANO_FILES})

set(VESK_BINARY_FILES "${VESK_FONT_FILE}")
if(EXISTS "${CMAKE_CURRENT_SOURCE_DIR}/resources/logo.png")
    list(APPEND VESK_BINARY_FILES "${CMAKE_CURRENT_SOURCE_DIR}/resources/logo.png")
endif()
juce_add_binary_data(VeskBinaryData
    HEADER_NAME BinaryData.h
    NAMESPACE BinaryData
    SOURCES ${VESK_BINARY_FILES})

set_target_properties(VeskPianoData VeskBinaryData PROPERTIES POSITION_INDEPENDENT_CODE ON)
