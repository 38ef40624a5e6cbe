# The translations of the artwork go into every format's bundle as
# Contents/Resources/v<version>/0093_i18n.gz, the last place the editor looks for them (after the
# XDG data folders, where scripts/demo.sh installs them). Needs cmake/FactoryPresets.cmake.
#
#   include(Translations)
#   qvn_add_translations(<plug-in target of juce_add_plugin>)
set(QVN_TRANSLATIONS_FILE "${CMAKE_CURRENT_LIST_DIR}/../resources/i18n/0093_i18n.gz")

function(qvn_add_translations plugin_target)
    foreach(kind VST3 AU LV2 Standalone)
        set(format_target ${plugin_target}_${kind})
        if(NOT TARGET ${format_target})
            continue()
        endif()
        qvn_bundle_resources_folder(${format_target} ${kind} resources)
        set(folder "${resources}/v${PROJECT_VERSION}")
        add_custom_command(TARGET ${format_target} POST_BUILD
            COMMAND "${CMAKE_COMMAND}" -E make_directory "${folder}"
            COMMAND "${CMAKE_COMMAND}" -E copy_if_different "${QVN_TRANSLATIONS_FILE}" "${folder}/0093_i18n.gz"
            VERBATIM)
        set_property(TARGET ${format_target} APPEND PROPERTY LINK_DEPENDS "${QVN_TRANSLATIONS_FILE}")
    endforeach()
endfunction()
