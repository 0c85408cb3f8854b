# The JUCE modules are compiled once into a static library that the plug-in, the tests and the tools
# share. Debian's JUCE ships without the bundled codecs, so they come from the system through
# pkg-config.

pkg_check_modules(SPOOLWICK_SYSTEM_LIBS REQUIRED IMPORTED_TARGET
    flac vorbis vorbisenc vorbisfile ogg libmpg123 libpng libjpeg zlib libcurl freetype2 alsa gl)

set(SPOOLWICK_JUCE_MODULES
    juce::juce_core juce::juce_events juce::juce_data_structures juce::juce_graphics
    juce::juce_gui_basics juce::juce_gui_extra juce::juce_opengl juce::juce_audio_basics
    juce::juce_audio_devices juce::juce_audio_formats juce::juce_audio_processors
    juce::juce_audio_utils juce::juce_dsp juce::juce_cryptography)

# Configuration shared by every translation unit that includes a JUCE header, so that the library,
# our code and the plug-in wrappers all see one JUCE.
add_library(spoolwick_juce_config INTERFACE)
target_compile_definitions(spoolwick_juce_config INTERFACE
    JUCE_DISPLAY_SPLASH_SCREEN=0
    JUCE_REPORT_APP_USAGE=0
    JUCE_USE_MP3AUDIOFORMAT=1
    JUCE_USE_FLAC=1
    JUCE_USE_OGGVORBIS=1
    JUCE_WEB_BROWSER=0
    JUCE_USE_CURL=1
    JUCE_LOAD_CURL_SYMBOLS_LAZILY=0
    JUCE_MODAL_LOOPS_PERMITTED=1
    JUCE_STRICT_REFCOUNTEDPOINTER=1
    JUCE_VST3_CAN_REPLACE_VST2=0
    JUCE_INCLUDE_ZLIB_CODE=0
    JUCE_INCLUDE_FLAC_CODE=0
    JUCE_INCLUDE_OGGVORBIS_CODE=0
    JUCE_INCLUDE_PNGLIB_CODE=0
    JUCE_INCLUDE_JPEGLIB_CODE=0
    JUCE_SILENCE_XCODE_15_LINKER_WARNING=1)

# spoolwick_add_juce_library(<name> [HOSTING])
# HOSTING adds JUCE's VST3 hosting, which only the host tests use.
function(spoolwick_add_juce_library name)
    cmake_parse_arguments(ARG "HOSTING" "" "" ${ARGN})
    add_library(${name} STATIC)
    target_link_libraries(${name}
        PRIVATE ${SPOOLWICK_JUCE_MODULES}
        PUBLIC spoolwick_juce_config PkgConfig::SPOOLWICK_SYSTEM_LIBS
               juce::juce_recommended_config_flags)
    if(ARG_HOSTING)
        target_compile_definitions(${name} PUBLIC JUCE_PLUGINHOST_VST3=1)
    else()
        target_compile_definitions(${name} PUBLIC JUCE_PLUGINHOST_VST3=0)
    endif()
    # Consumers see the module headers and the module definitions, without compiling the modules.
    target_include_directories(${name} SYSTEM INTERFACE
        $<TARGET_PROPERTY:${name},INCLUDE_DIRECTORIES>)
    target_compile_definitions(${name} INTERFACE
        $<TARGET_PROPERTY:${name},COMPILE_DEFINITIONS>)
    set_target_properties(${name} PROPERTIES UNITY_BUILD OFF)
endfunction()

# The Standalone app plays through JACK (and so PipeWire's JACK) as well as ALSA. Only the audio
# devices module reads the switch, and it loads the JACK library at run time, so the switch is set
# on that one source rather than on every file that includes a JUCE header. The module is built
# once for every target, without the plug-in's name, so the name the app's ports carry in a JACK
# patchbay ("Spoolwick:out_1") is given here.
set_source_files_properties("${JUCE_MODULES_DIR}/juce_audio_devices/juce_audio_devices.cpp"
    PROPERTIES COMPILE_DEFINITIONS "JUCE_JACK=1;JUCE_JACK_CLIENT_NAME=\"Spoolwick\"")
