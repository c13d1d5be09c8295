# The Windows installation and its packages (scripts/build_windows.sh makes them with
# `cpack -G "NSIS;ZIP"` in the build folder):
#   guest-screen-<version>-win64-setup.exe   installer into Program Files, Start-menu entry, uninstaller
#   guest-screen-<version>-win64.zip         the same files
# The installation is one folder:
#   guest-screen.exe, guest-screen-preview.exe
#   the DLLs they load (Qt, the libraries, MinGW's C++ runtime) and Qt's plug-ins in their folders
#   assets\ (pictures, translations, the bundled brand fonts), guest_screen_config.example.json
# The display finds its assets and its settings file (guest_screen_config.json) beside the exe.

# Where the DLLs the programs load are found (scripts/build_windows.sh passes the libraries' bin
# folders and MinGW's runtime folders).
set(GUEST_SCREEN_WINDOWS_DLL_DIRS "" CACHE STRING "Folders holding the DLLs the Windows programs load")

# Which DLLs a program needs is read from its import table, here where no Windows loader runs.
set(CMAKE_GET_RUNTIME_DEPENDENCIES_PLATFORM windows+pe)
set(CMAKE_GET_RUNTIME_DEPENDENCIES_TOOL objdump)
set(CMAKE_GET_RUNTIME_DEPENDENCIES_COMMAND ${CMAKE_OBJDUMP})

install(TARGETS guest-screen guest-screen-preview RUNTIME_DEPENDENCY_SET guest_screen_dlls
    RUNTIME DESTINATION .)

# Qt loads these at run time, from folders named after their kind beside the exe: the Windows
# platform (and the offscreen one, for the preview's headless screenshots), TLS through Schannel,
# the picture formats the display decodes (PNG and JPEG are built in), SVG icons and the native
# style of the service dialogs.
set(qt_plugins
    platforms:QWindowsIntegrationPlugin platforms:QOffscreenIntegrationPlugin
    tls:QSchannelBackendPlugin
    imageformats:QGifPlugin imageformats:QJpegPlugin imageformats:QICOPlugin imageformats:QSvgPlugin
    iconengines:QSvgIconPlugin
    styles:QWindowsVistaStylePlugin)
foreach(entry IN LISTS qt_plugins)
    string(REPLACE ":" ";" entry "${entry}")
    list(GET entry 0 kind)
    list(GET entry 1 plugin)
    if(TARGET Qt6::${plugin})
        install(IMPORTED_RUNTIME_ARTIFACTS Qt6::${plugin} RUNTIME_DEPENDENCY_SET guest_screen_dlls
            LIBRARY DESTINATION ${kind} RUNTIME DESTINATION ${kind})
    else()
        message(STATUS "Qt plug-in ${plugin} not built: left out of the Windows installation")
    endif()
endforeach()

# The DLLs found in the given folders go beside the exe; every other one the programs name is
# Windows' own (kernel32, msvcrt...) and is left to the system.
set(bundled_dll_names "")
foreach(dir IN LISTS GUEST_SCREEN_WINDOWS_DLL_DIRS)
    file(GLOB dlls LIST_DIRECTORIES false "${dir}/*.dll")
    foreach(dll IN LISTS dlls)
        get_filename_component(name "${dll}" NAME)
        string(REGEX REPLACE "([][+.*()^$?|\\\\])" "\\\\\\1" name "${name}")
        list(APPEND bundled_dll_names "^${name}$")
    endforeach()
endforeach()
install(RUNTIME_DEPENDENCY_SET guest_screen_dlls
    DESTINATION .
    DIRECTORIES ${GUEST_SCREEN_WINDOWS_DLL_DIRS}
    PRE_INCLUDE_REGEXES ${bundled_dll_names}
    PRE_EXCLUDE_REGEXES ".*")

# MinGW's runtime DLLs come with their debug information, which the installation does not need.
install(CODE "set(guest_screen_strip \"${CMAKE_STRIP}\")")
install(CODE [[
    if(CMAKE_INSTALL_DO_STRIP)
        file(GLOB dlls "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}/*.dll")
        foreach(dll IN LISTS dlls)
            execute_process(COMMAND "${guest_screen_strip}" --strip-unneeded "${dll}" COMMAND_ERROR_IS_FATAL ANY)
        endforeach()
    endif()
]])

install(DIRECTORY ${CMAKE_SOURCE_DIR}/assets DESTINATION .)
install(FILES ${CMAKE_SOURCE_DIR}/guest_screen_config.example.json DESTINATION .)

set(CPACK_GENERATOR NSIS ZIP)
set(CPACK_PACKAGE_NAME guest-screen)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Guest screen developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Guest-facing display of a restaurant point-of-sale terminal")
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR})
set(CPACK_STRIP_FILES ON)
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY OFF)
set(CPACK_PACKAGE_INSTALL_DIRECTORY "Guest Screen")
set(CPACK_PACKAGE_INSTALL_REGISTRY_KEY "Guest Screen")
# The installer's own script (cmake/windows/NSIS.template.in): it asks before removing the user's
# pairing and settings. CPack looks the template up on the module path.
list(PREPEND CMAKE_MODULE_PATH ${CMAKE_SOURCE_DIR}/cmake/windows)
set(CPACK_NSIS_INSTALL_ROOT "$PROGRAMFILES64")
set(CPACK_NSIS_DISPLAY_NAME "Guest Screen")
set(CPACK_NSIS_PACKAGE_NAME "Guest Screen ${PROJECT_VERSION}")
set(CPACK_NSIS_COMPRESSOR "/SOLID lzma")
# Each generator names its file (cmake/windows/cpack_file_names.cmake).
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_SOURCE_DIR}/cmake/windows/cpack_file_names.cmake)
include(CPack)
