# The Linux program as a Debian package: `cpack --config build/linux-gui/CPackConfig.cmake`
# (or `cmake --build build/linux-gui --target package`) writes kvchat_<version>_amd64.deb, which
# `apt install ./kvchat_<version>_amd64.deb` installs with what it needs.
install(FILES ${PROJECT_SOURCE_DIR}/packaging/linux/kvchat.desktop
        DESTINATION share/applications)
install(FILES ${PROJECT_SOURCE_DIR}/src/app/qt/res/kvchat.png
        DESTINATION share/icons/hicolor/128x128/apps)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME kvchat)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_PACKAGE_CONTACT "kvchat developers <kvchat@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "Chat input tool for KESTRELVORN: type with your input method, send into the game")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# A CJK font for the window's texts; an input method frontend for Qt 6 to type Chinese.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-wqy-microhei | fonts-noto-cjk")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fcitx5-frontend-qt6 | ibus")
set(CPACK_STRIP_FILES ON)
include(CPack)
