# Compile options shared by every target of ours.
option(KVCHAT_WERROR "Treat warnings as errors" OFF)
option(KVCHAT_SANITIZE "Build with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)

function(kvchat_warnings target)
    target_compile_options(${target} PRIVATE -Wall -Wextra)
    if(KVCHAT_WERROR)
        target_compile_options(${target} PRIVATE -Werror)
    endif()
endfunction()

if(KVCHAT_SANITIZE)
    add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
    add_link_options(-fsanitize=address,undefined)
endif()
