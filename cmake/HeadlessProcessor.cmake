# The processor's createEditor() and hasEditor() are defined by whatever links the processor library:
# the plug-in target with its editor, and every test or benchmark program with qvn_plugin_headless.
# A program built through qvn_add_test_executable or qvn_add_benchmark gets the headless pair when the
# processor is among the libraries it links, directly or through another library.

function(_qvn_collect_links target out_var)
    set(seen ${${out_var}})
    foreach(property LINK_LIBRARIES INTERFACE_LINK_LIBRARIES)
        get_target_property(links ${target} ${property})
        if(NOT links)
            continue()
        endif()
        foreach(link IN LISTS links)
            if(TARGET ${link} AND NOT link IN_LIST seen)
                list(APPEND seen ${link})
                _qvn_collect_links(${link} seen)
            endif()
        endforeach()
    endforeach()
    set(${out_var} ${seen} PARENT_SCOPE)
endfunction()

function(qvn_link_headless_processor target)
    set(links "")
    _qvn_collect_links(${target} links)
    if("qvn_plugin" IN_LIST links)
        # The processor library first: a program that reaches it only through another library
        # would otherwise list the headless pair before the processor that needs it.
        target_link_libraries(${target} PRIVATE qvn_plugin qvn_plugin_headless)
    endif()
endfunction()
