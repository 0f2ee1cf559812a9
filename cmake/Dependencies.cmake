# Finds Qt 6 and GStreamer. A missing piece stops the configuration with the
# Debian package that provides it, so a newcomer knows what to install.

# A macro, not a function: find_package must leave Qt's variables (such as
# QT_DEFAULT_MAJOR_VERSION, which the versionless qt_* commands need) in the
# caller's scope.
macro(namido_require_qt)
    find_package(Qt6 QUIET COMPONENTS Core Gui Widgets Network DBus Xml Svg Test)
    foreach(component Core Gui Widgets Network DBus Xml Svg Test)
        if(NOT Qt6${component}_FOUND)
            if(component STREQUAL "Svg")
                set(package qt6-svg-dev)
            else()
                set(package qt6-base-dev)
            endif()
            message(FATAL_ERROR
                "Qt 6 ${component} was not found: install the Debian package ${package} "
                "(scripts/setup installs everything the project needs).")
        endif()
    endforeach()
endmacro()

function(namido_require_pkg target module package)
    pkg_check_modules(${target} QUIET IMPORTED_TARGET GLOBAL ${module})
    if(NOT ${target}_FOUND)
        message(FATAL_ERROR
            "${module} was not found: install the Debian package ${package} "
            "(scripts/setup installs everything the project needs).")
    endif()
endfunction()

find_package(PkgConfig)
if(NOT PkgConfig_FOUND)
    message(FATAL_ERROR "pkg-config was not found: install the Debian package pkg-config.")
endif()

namido_require_qt()
namido_require_pkg(GST gstreamer-1.0 libgstreamer1.0-dev)
namido_require_pkg(GSTBASE gstreamer-base-1.0 libgstreamer1.0-dev)
namido_require_pkg(GSTAPP gstreamer-app-1.0 libgstreamer-plugins-base1.0-dev)
namido_require_pkg(GSTVIDEO gstreamer-video-1.0 libgstreamer-plugins-base1.0-dev)
namido_require_pkg(GSTAUDIO gstreamer-audio-1.0 libgstreamer-plugins-base1.0-dev)
namido_require_pkg(GSTPBUTILS gstreamer-pbutils-1.0 libgstreamer-plugins-base1.0-dev)
namido_require_pkg(UDEV libudev libudev-dev)
namido_require_pkg(SWSCALE libswscale libswscale-dev)
namido_require_pkg(AVUTIL libavutil libavutil-dev)

if(BUILD_TESTING OR NOT DEFINED BUILD_TESTING)
    find_package(GTest QUIET)
    if(NOT GTest_FOUND)
        message(FATAL_ERROR "GoogleTest was not found: install the Debian package libgtest-dev.")
    endif()
endif()
