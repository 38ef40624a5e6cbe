# Each library exposes its own headers and no others: a folder in the build tree holds a link
# named after the library's source folder (build/include/qvn_dsp/dsp -> <source>/dsp), and that
# folder is the library's include directory. Include lines keep the form "dsp/X.h", and a header
# of a library the includer does not link is not found.
#
#   qvn_expose_headers(<target> <path under the source root> [EXCEPT <sub-folder>...])
# The path is a folder, or one header for a library made of that header alone. The sub-folders named after
# EXCEPT stay out of the include directory: the folder then holds a link per entry, kept up to date at
# each build.
function(qvn_expose_headers target path)
    cmake_parse_arguments(ARG "" "" "EXCEPT" ${ARGN})
    set(root "${PROJECT_BINARY_DIR}/include/${target}")
    get_filename_component(parent "${root}/${path}" DIRECTORY)
    file(MAKE_DIRECTORY "${parent}")
    if(NOT ARG_EXCEPT)
        file(CREATE_LINK "${PROJECT_SOURCE_DIR}/${path}" "${root}/${path}" SYMBOLIC)
    else()
        # A real folder: never create entries through a link to the sources.
        if(IS_SYMLINK "${root}/${path}")
            file(REMOVE "${root}/${path}")
        endif()
        file(MAKE_DIRECTORY "${root}/${path}")
        file(GLOB entries LIST_DIRECTORIES true CONFIGURE_DEPENDS RELATIVE "${PROJECT_SOURCE_DIR}/${path}"
             "${PROJECT_SOURCE_DIR}/${path}/*")
        foreach(entry IN LISTS entries)
            if(NOT entry IN_LIST ARG_EXCEPT)
                file(CREATE_LINK "${PROJECT_SOURCE_DIR}/${path}/${entry}" "${root}/${path}/${entry}" SYMBOLIC)
            endif()
        endforeach()
    endif()
    get_target_property(type ${target} TYPE)
    if(type STREQUAL "INTERFACE_LIBRARY")
        target_include_directories(${target} INTERFACE "${root}")
    else()
        target_include_directories(${target} PUBLIC "${root}")
    endif()
endfunction()

