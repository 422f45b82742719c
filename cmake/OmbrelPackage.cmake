# The Debian package, built by `cpack` in a build folder (scripts/package):
# ombrel_<version>_<arch>.deb holding the install tree under /usr. Its
# run-time dependencies come from the libraries the executables link
# (dpkg-shlibdeps); the Qt platform plugins are loaded at run time, so no
# link shows them and they are named here.

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME ombrel)
# All four parts of the version, as the program shows it.
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR Velmor)
# OMBREL_PACKAGE_MAINTAINER: cmake/OmbrelDebianDocs.cmake.
set(CPACK_PACKAGE_CONTACT "${OMBREL_PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${OMBREL_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "S-meter logger for the Elecraft K4 transceiver")
# One line of the control file's description each (under 80 columns, as
# terminals show them); CPack indents them.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION [=[
Ombrel records the S-meter of an Elecraft K4 over the local network, so
that the interference and noise a station hears can be logged and charted
over minutes or hours. It averages the readings over an integration period,
writes them to CSV capture files and charts the level in dBm against UTC
time, live and from saved captures, which it can also print.

A K4 simulator (ombrel-k4sim) is included to try the program without a
radio.]=])
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION hamradio)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS qt6-qpa-plugins)

include(CPack)
