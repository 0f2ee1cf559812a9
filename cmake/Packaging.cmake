# The Debian package, made by CPack from the install rules (scripts/package).
# Its dependencies are those dpkg-shlibdeps finds for the shared libraries the
# program links, plus the GStreamer plugins it loads at run time.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME namido3)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "media player with a Japanese user interface")
set(CPACK_PACKAGE_DESCRIPTION
    "ナミド3 plays video and audio files and DVD-Video discs in one window: a video
area above a control panel with a seek bar, eight buttons, six round knobs and
a digital time display. Its user interface is in Japanese.")
set(CPACK_PACKAGE_CONTACT "${NAMIDO_MAINTAINER}")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION video)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://namido3.example.org/")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Control files with the modes dpkg-deb gives them (0644, scripts 0755).
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# playbin, the converters and the video balance (base, good), the decoders of
# common formats (libav, bad), the DVD source (bad), the subtitle renderers
# (base: text; bad: SSA/ASS through libass, subpictures) and the SVG icon engine.
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "gstreamer1.0-plugins-base, gstreamer1.0-plugins-good, gstreamer1.0-plugins-bad, gstreamer1.0-libav, libqt6svg6")
# Wayland desktops, Qt's own dialogs in Japanese, more decoders, desktop sound.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS
    "qt6-wayland, qt6-translations-l10n, gstreamer1.0-plugins-ugly, gstreamer1.0-pulseaudio | gstreamer1.0-pipewire, fonts-noto-cjk | fonts-ipafont-gothic")
include(CPack)
