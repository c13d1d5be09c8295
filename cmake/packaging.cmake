# The Linux installation and its Debian package (scripts/package_deb.sh builds it):
#   /usr/bin/guest-screen, /usr/bin/guest-screen-simulator
#   /usr/share/guest-screen/assets/...            the assets and bundled fonts (found by AssetBundle)
#   /usr/share/applications/guest-screen.desktop
#   /usr/share/doc/guest-screen/examples/         the kiosk autostart entry, a settings file to fill in
# The build tree is untouched: its assets folder stays beside the executables.
if(NOT CMAKE_SYSTEM_NAME STREQUAL "Linux")
    return()
endif()

include(GNUInstallDirs)
set(GUEST_SCREEN_SHARE_DIR ${CMAKE_INSTALL_DATADIR}/guest-screen)
set(GUEST_SCREEN_DOC_DIR ${CMAKE_INSTALL_DATADIR}/doc/guest-screen)

install(TARGETS guest-screen guest-screen-simulator RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(DIRECTORY ${CMAKE_SOURCE_DIR}/assets DESTINATION ${GUEST_SCREEN_SHARE_DIR})
install(FILES ${CMAKE_SOURCE_DIR}/packaging/debian/guest-screen.desktop
    DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${CMAKE_SOURCE_DIR}/packaging/debian/guest-screen-autostart.desktop
    ${CMAKE_SOURCE_DIR}/guest_screen_config.example.json
    DESTINATION ${GUEST_SCREEN_DOC_DIR}/examples)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME guest-screen)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Guest screen developers")
set(CPACK_PACKAGE_CONTACT "Guest screen developers <guest-screen@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Guest-facing display of a restaurant point-of-sale terminal")
string(CONCAT CPACK_PACKAGE_DESCRIPTION
    "Shows the guest, live on the POS PC's second monitor, the order the cashier is building, the\n"
    "guest's loyalty state, promotions, recommended dishes, the payment card and an idle slide show.\n"
    "Includes guest-screen-simulator, a terminal side on one machine for trying the display out.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR})
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# Libraries come from dpkg-shlibdeps; beyond them only the system Roboto of the toasts and the debug
# screen (the brand families are bundled). The broker is the terminal's, never installed here.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-roboto-unhinted")
include(CPack)
