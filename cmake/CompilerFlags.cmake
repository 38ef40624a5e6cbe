# Results of the vector and DSP code are fixed bit for bit: the compiler must never
# fuse a multiply and an add on its own, and never reorder floating-point math.
add_compile_options(-ffp-contract=off -fno-fast-math)

# Warnings for the project's own targets (JUCE's sources are not held to them).
function(qvn_enable_warnings target)
    target_compile_options(${target} PRIVATE -Wall -Wextra -Wno-unused-parameter)
endfunction()

# The instruction-set flags of each vector backend class. Only code built with
# qvn_add_isa_objects gets them; everything else stays loadable on any SSE4.1 processor.
set(QVN_ISA_FLAGS_SSE41 -msse4.1)
set(QVN_ISA_FLAGS_AVX -mavx)
set(QVN_ISA_FLAGS_AVXFMA -mavx -mfma)
set(QVN_ISA_FLAGS_AVX2FMA -mavx2 -mfma)
# Foundation only: the processor detection checks no other AVX-512 subset.
set(QVN_ISA_FLAGS_AVX512F -mavx512f -mavx2 -mfma)
# GCC 12's AVX-512 intrinsics seed their merge operands with a self-initialised variable, which
# its flow analysis reports wherever they are inlined (GCC bug 105593, fixed in 13).
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
    list(APPEND QVN_ISA_FLAGS_AVX512F -Wno-maybe-uninitialized -Wno-uninitialized)
endif()

# The one way to give sources instruction-set flags: an object library of their own,
# compiled for one class (SSE41, AVX, AVXFMA, AVX2FMA or AVX512F); the target that uses
# them adds $<TARGET_OBJECTS:name> to its sources.
function(qvn_add_isa_objects name class)
    if(NOT DEFINED QVN_ISA_FLAGS_${class})
        message(FATAL_ERROR "qvn_add_isa_objects: no instruction-set class ${class}")
    endif()
    add_library(${name} OBJECT ${ARGN})
    target_compile_options(${name} PRIVATE ${QVN_ISA_FLAGS_${class}})
    qvn_enable_warnings(${name})
endfunction()
