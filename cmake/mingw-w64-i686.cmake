set(KALVORA_MINGW_TRIPLET i686-w64-mingw32)
set(CMAKE_SYSTEM_PROCESSOR x86)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64.cmake)

# Scalar SSE2 arithmetic as on 64-bit Windows, so that both add-ins round every
# operation to double alike (x87 keeps 80-bit intermediates, and its precision follows
# whatever control word the calling thread has). 32-bit Windows callers keep the stack
# only 4-byte aligned: realign it where a function needs more.
set(CMAKE_C_FLAGS_INIT "-msse2 -mfpmath=sse -mstackrealign")
set(CMAKE_CXX_FLAGS_INIT "-msse2 -mfpmath=sse -mstackrealign")
