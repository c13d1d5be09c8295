# The Windows build: cross-compiled on Debian by scripts/build_windows.sh with
# cmake/toolchain-mingw-w64.cmake. Included from the top CMakeLists.txt once every target exists;
# nothing here reaches the Linux build.
if(NOT WIN32)
    return()
endif()

# Credentials are sealed with the Windows Data Protection API there (protected_store_dpapi.*), so
# the libsodium store stays out of the build.
set_source_files_properties(src/support/tools/protected_store_sodium.cpp PROPERTIES HEADER_FILE_ONLY ON)
target_link_libraries(guest_screen_support PUBLIC crypt32)
# windows.h defines min and max as macros, which would break std::min and std::max after it.
target_compile_definitions(guest_screen_support PUBLIC NOMINMAX)
# The files that include windows.h compile on their own, so that its other macros (DELETE, ERROR,
# SendMessage...) never reach the other files of a unity batch.
set_source_files_properties(src/support/tools/protected_store_dpapi.cpp
    src/app/services/amqp/amqp_connection_worker.cpp tools/preview/main_preview.cpp
    PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)

# The display is a windowed program: no console window opens beside it.
set_target_properties(guest-screen PROPERTIES WIN32_EXECUTABLE ON)
# The preview's --measure reads the peak working set (GetProcessMemoryInfo).
target_link_libraries(guest-screen-preview PRIVATE psapi)

# The test programs cannot run here while they build, to list their tests: CTest lists them when it
# runs them, under Wine where the machine has it (scripts/check_windows.sh runs them itself).
set(CMAKE_GTEST_DISCOVER_TESTS_DISCOVERY_MODE PRE_TEST)
find_program(GUEST_SCREEN_WINE NAMES wine64 wine PATHS /usr/lib/wine)
if(GUEST_SCREEN_WINE AND NOT CMAKE_CROSSCOMPILING_EMULATOR)
    set(CMAKE_CROSSCOMPILING_EMULATOR ${GUEST_SCREEN_WINE})
endif()

# Installing (and so packing) builds only what it installs: not every target of the tree, some of
# which (the end-to-end suite, the benchmarks) are for Linux only.
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY TRUE)
include(cmake/packaging_windows.cmake)
