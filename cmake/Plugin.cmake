# The plug-in: its shared-code target (VeskScaleGlissor) holds JUCE and all of the system's own
# code; the format targets only add the wrappers. Tests and benchmarks link the shared code.

set(VESK_LV2_URI "https://${VESK_UPDATE_SERVER}/apps/${VESK_PRODUCT_SLUG}")

juce_add_plugin(VeskScaleGlissor
    COMPANY_NAME "Vesk"
    COMPANY_WEBSITE "https://${VESK_UPDATE_SERVER}"
    # As a mailto address: the LV2 manifest writes it as the maintainer's foaf:mbox IRI.
    COMPANY_EMAIL "mailto:${VESK_CONTACT_EMAIL}"
    PRODUCT_NAME "Vesk Scale Glissor"
    VERSION 0.4.2
    PLUGIN_MANUFACTURER_CODE Vesk
    PLUGIN_CODE Vsgl
    IS_SYNTH TRUE
    NEEDS_MIDI_INPUT TRUE
    NEEDS_MIDI_OUTPUT TRUE
    IS_MIDI_EFFECT FALSE
    EDITOR_WANTS_KEYBOARD_FOCUS FALSE
    NEEDS_CURL TRUE
    NEEDS_WEB_BROWSER FALSE
    LV2URI "${VESK_LV2_URI}"
    VST3_CATEGORIES Instrument Generator
    COPY_PLUGIN_AFTER_BUILD FALSE
    FORMATS Standalone VST3 LV2)

file(GLOB VESK_SOURCES CONFIGURE_DEPENDS
    "${CMAKE_CURRENT_SOURCE_DIR}/generator/*.cpp"
    "${CMAKE_CURRENT_SOURCE_DIR}/sound/*.cpp"
    "${CMAKE_CURRENT_SOURCE_DIR}/ui/*.cpp"
    "${CMAKE_CURRENT_SOURCE_DIR}/editor/*.cpp")
target_sources(VeskScaleGlissor PRIVATE ${VESK_SOURCES})
target_include_directories(VeskScaleGlissor PUBLIC "${CMAKE_CURRENT_SOURCE_DIR}")

target_compile_definitions(VeskScaleGlissor
    PUBLIC
        JUCE_WEB_BROWSER=0
        JUCE_USE_CURL=1
        JUCE_JACK=1
        JUCE_ALSA=1
        JUCE_DISPLAY_SPLASH_SCREEN=0
        JUCE_VST3_CAN_REPLACE_VST2=0
        JUCE_USE_CUSTOM_PLUGIN_STANDALONE_APP=1
        JUCE_SILENCE_XCODE_15_LINKER_WARNING=1
        # Debian's JUCE defines the URI from the plug-in name unless it is given here too.
        JucePlugin_LV2URI="${VESK_LV2_URI}"
        VESK_UPDATE_SERVER="${VESK_UPDATE_SERVER}"
        VESK_PRODUCT_SLUG="${VESK_PRODUCT_SLUG}"
        VESK_CONTACT_EMAIL="${VESK_CONTACT_EMAIL}")

target_link_libraries(VeskScaleGlissor
    PRIVATE
        juce::juce_audio_utils
        juce::juce_audio_processors
        juce::juce_audio_formats
        juce::juce_gui_extra
    PUBLIC
        VeskPianoData
        VeskBinaryData
        PkgConfig::VESK_CODECS
        PkgConfig::VESK_EXPAT
        juce::juce_recommended_config_flags
        juce::juce_recommended_warning_flags)

# The stand-alone app uses its own application class (headless start, save on SIGTERM).
target_sources(VeskScaleGlissor_Standalone PRIVATE "${CMAKE_CURRENT_SOURCE_DIR}/app/StandaloneApp.cpp")

# Where tests and tools find the built artefacts.
set(VESK_ARTEFACTS_DIR "${CMAKE_CURRENT_BINARY_DIR}/VeskScaleGlissor_artefacts/${CMAKE_BUILD_TYPE}")
set(VESK_STANDALONE_BIN "${VESK_ARTEFACTS_DIR}/Standalone/Vesk Scale Glissor")
set(VESK_LV2_DIR "${VESK_ARTEFACTS_DIR}/LV2/Vesk Scale Glissor.lv2")
set(VESK_VST3_DIR "${VESK_ARTEFACTS_DIR}/VST3/Vesk Scale Glissor.vst3")

# Lets a test program link the shared code without compiling JUCE again.
function(vesk_link_shared_code target)
    target_include_directories(${target} PRIVATE $<TARGET_PROPERTY:VeskScaleGlissor,INCLUDE_DIRECTORIES>)
    target_compile_definitions(${target} PRIVATE $<TARGET_PROPERTY:VeskScaleGlissor,COMPILE_DEFINITIONS>)
    target_compile_options(${target} PRIVATE $<TARGET_PROPERTY:VeskScaleGlissor,COMPILE_OPTIONS>)
    target_link_libraries(${target} PRIVATE VeskScaleGlissor)
endfunction()
