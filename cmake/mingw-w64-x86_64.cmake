# Cross build for 64-bit Windows with mingw-w64 (Debian: g++-mingw-w64-x86-64).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(KVCHAT_MINGW_PREFIX x86_64-w64-mingw32)

# The posix thread model gives std::thread and friends; either works for us.
find_program(CMAKE_CXX_COMPILER NAMES ${KVCHAT_MINGW_PREFIX}-g++-posix ${KVCHAT_MINGW_PREFIX}-g++ REQUIRED)
# GoogleTest's own CMake project also enables C.
find_program(CMAKE_C_COMPILER NAMES ${KVCHAT_MINGW_PREFIX}-gcc-posix ${KVCHAT_MINGW_PREFIX}-gcc REQUIRED)
find_program(CMAKE_RC_COMPILER NAMES ${KVCHAT_MINGW_PREFIX}-windres REQUIRED)

set(CMAKE_FIND_ROOT_PATH /usr/${KVCHAT_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)

# One static .exe: no mingw runtime DLLs beside it.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
