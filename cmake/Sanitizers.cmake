# AddressSanitizer and UndefinedBehaviorSanitizer for one target: any read or write past an
# array, and any undefined operation, stops the program with a report.
function(qvn_enable_sanitizers target)
    set(flags -fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
    target_compile_options(${target} PRIVATE ${flags})
    target_link_options(${target} PRIVATE ${flags})
endfunction()
