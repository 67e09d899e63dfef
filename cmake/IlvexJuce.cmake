# JUCE's modules compiled once into one static library. Every subsystem library, the plug-in
# targets, the tests and the tools link this same code, so JUCE is built a single time.
pkg_check_modules(ILVEX_AUDIO_FORMAT_LIBS REQUIRED IMPORTED_TARGET flac vorbis vorbisenc vorbisfile ogg)

add_library(ilvex_juce STATIC)

target_link_libraries(ilvex_juce
    PRIVATE
        juce::juce_core
        juce::juce_events
        juce::juce_data_structures
        juce::juce_audio_basics
        juce::juce_audio_formats
        juce::juce_audio_devices
        juce::juce_audio_processors
        juce::juce_audio_utils
        juce::juce_graphics
        juce::juce_gui_basics
        juce::juce_gui_extra
    PUBLIC
        juce::juce_recommended_config_flags
        PkgConfig::ILVEX_AUDIO_FORMAT_LIBS
        juce::pkgconfig_JUCE_IMG_LINUX_DEPS)

target_compile_definitions(ilvex_juce
    PUBLIC
        JUCE_WEB_BROWSER=0
        JUCE_USE_CURL=0
        JUCE_VST3_CAN_REPLACE_VST2=0
        JUCE_DISPLAY_SPLASH_SCREEN=0
        JUCE_REPORT_APP_USAGE=0
        JUCE_PLUGINHOST_VST3=1
        JUCE_STRICT_REFCOUNTEDPOINTER=1
        JUCE_SILENCE_XCODE_15_LINKER_WARNING=1
    INTERFACE
        $<TARGET_PROPERTY:ilvex_juce,COMPILE_DEFINITIONS>)

target_include_directories(ilvex_juce
    INTERFACE
        $<TARGET_PROPERTY:ilvex_juce,INCLUDE_DIRECTORIES>)

set_target_properties(ilvex_juce PROPERTIES
    POSITION_INDEPENDENT_CODE TRUE
    VISIBILITY_INLINES_HIDDEN TRUE
    C_VISIBILITY_PRESET hidden
    CXX_VISIBILITY_PRESET hidden)
