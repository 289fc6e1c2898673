# cpack -G DEB: one package holding what cmake --install puts under /usr. dpkg-shlibdeps works out the
# run-time libraries; the figures of korvi-host --plot need Python with matplotlib and numpy.
set(KORVI_PACKAGE_MAINTAINER "korvi models developers <korvi-models@localhost>"
    CACHE STRING "Maintainer field of the Debian package")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME korvi-models)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "device models for circuit simulators: modulated I/Q sources and space-vector PWM")
set(CPACK_PACKAGE_CONTACT ${KORVI_PACKAGE_MAINTAINER})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION science)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS ON)
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "python3, python3-matplotlib, python3-numpy")
# The korvi_models.gnuradio block needs GNU Radio; nothing else of the package does.
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "gnuradio")
include(CPack)
