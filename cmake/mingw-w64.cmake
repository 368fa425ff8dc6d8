# Cross-building a Windows add-in with Debian's MinGW-w64 (the win32 thread model, so
# that nothing needs a runtime DLL). The toolchain file of each target sets
# KALVORA_MINGW_TRIPLET and CMAKE_SYSTEM_PROCESSOR, then includes this file.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_C_COMPILER ${KALVORA_MINGW_TRIPLET}-gcc-win32)
set(CMAKE_CXX_COMPILER ${KALVORA_MINGW_TRIPLET}-g++-win32)
set(CMAKE_RC_COMPILER ${KALVORA_MINGW_TRIPLET}-windres)
set(CMAKE_MC_COMPILER ${KALVORA_MINGW_TRIPLET}-windmc)
set(CMAKE_FIND_ROOT_PATH /usr/${KALVORA_MINGW_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
