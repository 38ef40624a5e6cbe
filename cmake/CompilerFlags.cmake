# Results of the vector and DSP code are fixed bit for bit: the compiler must never
# fuse a multiply and an add on its own, and never reorder floating-point math.
add_compile_options(-ffp-contract=off -fno-fast-math)

if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    add_compile_options(-Wno-dangling-pointer)
endif()

# Warnings for the project's own targets (JUCE's sources are not held to them).
function(qvn_enable_warnings target)
    target_compile_options(${target} PRIVATE -Wall -Wextra -Wno-unused-parameter)
endfunction()

# Gives the listed sources the instruction-set flags of one backend; the rest of
# the library stays loadable on any SSE4.1 processor.
function(qvn_set_isa_flags flags)
    set_source_files_properties(${ARGN} PROPERTIES COMPILE_OPTIONS "${flags}")
endfunction()
