# The factory preset file goes into every format's bundle as Contents/Resources/TKPresets.json,
# where the preset controller looks for it from the loaded binary: VST3 and AU binaries sit in
# <bundle>/Contents/<platform folder>, the LV2 binary and the Linux Standalone in the bundle's
# (or program's) own folder.
#
#   include(FactoryPresets)
#   qvn_add_factory_presets(<plug-in target of juce_add_plugin>)
set(QVN_FACTORY_PRESETS "${CMAKE_CURRENT_LIST_DIR}/../resources/TKPresets.json")

# The Contents/Resources folder of one format's bundle (a generator expression).
function(qvn_bundle_resources_folder format_target kind out_var)
    if(kind STREQUAL "VST3" OR kind STREQUAL "AU" OR (kind STREQUAL "Standalone" AND APPLE))
        set(${out_var} "$<TARGET_FILE_DIR:${format_target}>/../Resources" PARENT_SCOPE)
    else()
        set(${out_var} "$<TARGET_FILE_DIR:${format_target}>/Contents/Resources" PARENT_SCOPE)
    endif()
endfunction()

function(qvn_add_factory_presets plugin_target)
    foreach(kind VST3 AU LV2 Standalone)
        set(format_target ${plugin_target}_${kind})
        if(NOT TARGET ${format_target})
            continue()
        endif()
        qvn_bundle_resources_folder(${format_target} ${kind} resources)
        add_custom_command(TARGET ${format_target} POST_BUILD
            COMMAND "${CMAKE_COMMAND}" -E make_directory "${resources}"
            COMMAND "${CMAKE_COMMAND}" -E copy_if_different "${QVN_FACTORY_PRESETS}" "${resources}/TKPresets.json"
            VERBATIM)
        # Relinks (and so copies again) when only the preset file changed.
        set_property(TARGET ${format_target} APPEND PROPERTY LINK_DEPENDS "${QVN_FACTORY_PRESETS}")
    endforeach()
endfunction()
