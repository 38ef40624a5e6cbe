# Each library exposes its own headers and no others: a folder in the build tree holds a link
# named after the library's source folder (build/include/qvn_dsp/dsp -> <source>/dsp), and that
# folder is the library's include directory. Include lines keep the form "dsp/X.h", and a header
# of a library the includer does not link is not found.
#
#   qvn_expose_headers(<target> <path under the source root>)
# The path is a folder, or one header for a library made of that header alone.
function(qvn_expose_headers target path)
    set(root "${PROJECT_BINARY_DIR}/include/${target}")
    get_filename_component(parent "${root}/${path}" DIRECTORY)
    file(MAKE_DIRECTORY "${parent}")
    file(CREATE_LINK "${PROJECT_SOURCE_DIR}/${path}" "${root}/${path}" SYMBOLIC)
    get_target_property(type ${target} TYPE)
    if(type STREQUAL "INTERFACE_LIBRARY")
        target_include_directories(${target} INTERFACE "${root}")
    else()
        target_include_directories(${target} PUBLIC "${root}")
    endif()
endfunction()

