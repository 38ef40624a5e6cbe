# JUCE from Debian's juce-modules-source. JUCE's modules are source libraries: every target
# that links a juce:: module compiles the module again. They are therefore compiled once, into
# the static library qvn_juce, which the plug-in's shared code, the tools and the tests link.
#
# The plug-in target links qvn_juce and no juce:: module:
#   juce_add_plugin(<target> PLUGIN_NAME "${QVN_PLUGIN_NAME}" FORMATS ${QVN_PLUGIN_FORMATS} ...)
#   target_link_libraries(<target> PRIVATE qvn_plugin qvn_juce)
# juce_add_plugin then compiles only juce_audio_plugin_client_utils.cpp and one wrapper source
# per format; the wrappers see qvn_juce's definitions through the plug-in's shared code.
find_package(JUCE CONFIG REQUIRED)

set(QVN_PLUGIN_NAME "Qvn Tessaline 3")
# AU builds only on macOS; JUCE drops it silently elsewhere.
set(QVN_PLUGIN_FORMATS AU LV2 VST3 Standalone)

add_library(qvn_juce STATIC)
target_link_libraries(qvn_juce PRIVATE
    juce::juce_audio_utils      # the Standalone wrapper needs it and juce_audio_devices
    juce::juce_audio_processors
    juce::juce_gui_extra
    juce::juce_opengl)
if(TARGET juce::pkgconfig_JUCE_IMG_LINUX_DEPS)
    target_link_libraries(qvn_juce PRIVATE juce::pkgconfig_JUCE_IMG_LINUX_DEPS)
endif()

# Settings Debian's package needs: its GTK/WebKit, curl, FLAC, Ogg Vorbis and VST2 pieces are absent.
target_compile_definitions(qvn_juce PRIVATE
    JUCE_WEB_BROWSER=0
    JUCE_USE_CURL=0
    JUCE_USE_FLAC=0
    JUCE_USE_OGGVORBIS=0
    JUCE_VST3_CAN_REPLACE_VST2=0
    JucePlugin_Enable_ARA=0
    JucePlugin_Name="${QVN_PLUGIN_NAME}")

# No JUCE splash screen (JUCE is used under the GPL v3 here, which allows turning it off). The
# editor draws through OpenGL without component painting, so the splash was never drawn: it never
# faded either, and its invisible logo area took the clicks on the bottom-right corner.
target_compile_definitions(qvn_juce PRIVATE JUCE_DISPLAY_SPLASH_SCREEN=0)

# Plug-in hosting for our headless host in tools/, compiled into the same modules instead of a
# second copy of JUCE. JUCE supports a plug-in that can also host: its VST3 wrapper then takes the
# SDK's headers only. The hosting code (lilv among it) stays hidden inside the plug-in binary, so it
# can never bind to a host's own lilv.
target_compile_definitions(qvn_juce PRIVATE JUCE_PLUGINHOST_VST3=1 JUCE_PLUGINHOST_LV2=1)
set_target_properties(qvn_juce PROPERTIES
    C_VISIBILITY_PRESET hidden
    CXX_VISIBILITY_PRESET hidden
    VISIBILITY_INLINES_HIDDEN ON)

# The modules read the plug-in's formats (the splash screen, the standalone entry point, AU checks),
# so they are compiled with the formats the plug-in is built with, as juce_add_plugin does for its
# shared code. These stay private: each wrapper defines its own format switches.
foreach(format IN LISTS QVN_PLUGIN_FORMATS)
    if(format STREQUAL "AU" AND NOT APPLE)
        target_compile_definitions(qvn_juce PRIVATE JucePlugin_Build_${format}=0)
    else()
        target_compile_definitions(qvn_juce PRIVATE JucePlugin_Build_${format}=1)
    endif()
endforeach()

# Every user of JUCE's headers must see the definitions the modules were compiled with (module
# availability, the settings above, NDEBUG/DEBUG), or class layouts differ between translation units.
target_compile_definitions(qvn_juce INTERFACE
    $<FILTER:$<TARGET_GENEX_EVAL:qvn_juce,$<TARGET_PROPERTY:qvn_juce,COMPILE_DEFINITIONS>>,EXCLUDE,^JucePlugin_Build_>)
target_include_directories(qvn_juce SYSTEM INTERFACE
    $<TARGET_PROPERTY:qvn_juce,INCLUDE_DIRECTORIES>)
