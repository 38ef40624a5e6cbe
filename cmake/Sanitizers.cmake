# AddressSanitizer and UndefinedBehaviorSanitizer for one target: any read or write past an
# array, and any undefined operation, stops the program with a report.
function(qvn_enable_sanitizers target)
    set(flags -fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
    target_compile_options(${target} PRIVATE ${flags})
    target_link_options(${target} PRIVATE ${flags})
endfunction()

# Every target of the build (JUCE's modules, the libraries, the plug-in bundles, the tools and the tests)
# under AddressSanitizer and UBSan, so that every test runs under them: for a build folder of its own,
#   QVN_BUILD_DIR=build-asan bash scripts/build.sh -DQVN_ASAN_TESTS=ON && ctest --test-dir build-asan
# Opt-in: the build is a second one of everything, and the tests run about three times slower.
option(QVN_ASAN_TESTS "Build everything under AddressSanitizer and UBSan and run every test under them" OFF)
if(QVN_ASAN_TESTS)
    add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
    add_link_options(-fsanitize=address,undefined)
    # Every program gets the sanitizers' starting options compiled in (sanitizers/SanitizerDefaults.cpp):
    # the build's own run of the plug-in (the LV2 bundle's .ttl helper), every test and whatever a test
    # starts read the same leak suppressions with no environment of their own.
    add_library(qvn_sanitizer_defaults OBJECT ${CMAKE_CURRENT_LIST_DIR}/sanitizers/SanitizerDefaults.cpp)
    target_compile_definitions(qvn_sanitizer_defaults PRIVATE
        QVN_LSAN_SUPPRESSIONS_FILE="${CMAKE_CURRENT_LIST_DIR}/sanitizers/lsan-system-libraries.supp")
    # Mesa's software GL driver, in the dri/ folder of the library directory Mesa's GLX loads it from;
    # empty where Mesa is not installed.
    find_library(QVN_MESA_SOFTWARE_GL_DRIVER NAMES swrast_dri.so PATH_SUFFIXES dri)
    if(QVN_MESA_SOFTWARE_GL_DRIVER)
        target_compile_definitions(qvn_sanitizer_defaults PRIVATE
            QVN_MESA_SOFTWARE_GL_DRIVER="${QVN_MESA_SOFTWARE_GL_DRIVER}")
    endif()
    link_libraries("$<$<STREQUAL:$<TARGET_PROPERTY:TYPE>,EXECUTABLE>:qvn_sanitizer_defaults>")
endif()
