# The Debian package of what `cmake --install` installs: `cpack -G DEB` in the
# build folder (or `cmake --build <dir> --target package`) writes
# veltanor_<version>_<architecture>.deb there. dpkg-shlibdeps reads the
# libraries the program links and declares their packages; the package adds
# GStreamer's good plugins, which WebKit loads at run time to decode the MP3
# recordings and to reach the sound server (output and microphone).
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME veltanor)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Vel Tanor")
# Whoever builds and distributes the package is its maintainer and sets this
# (-DVELTANOR_PACKAGE_MAINTAINER="Name <address>"); the repository holds no
# one's address. The default is a well-formed contact at a domain that cannot
# exist (.invalid), so the package's checks still read it and nobody mails it.
set(VELTANOR_PACKAGE_MAINTAINER "Maintainer unset - packagers set VELTANOR_PACKAGE_MAINTAINER <unset@maintainer.invalid>"
    CACHE STRING "The package's maintainer, as \"Name <address>\"; a packager sets it")
set(CPACK_PACKAGE_CONTACT "${VELTANOR_PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${VELTANOR_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Sounds, letters and first words of English for young children")
# The first line of the package's description is the summary above.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
  "An offline trainer that teaches young children, first of all Thai children,
the sounds, letters and first words of English: Vel Tanor's Zuzadad Zevaziv.
A recorded teacher speaks every line and a child's voice models every answer;
the child listens, repeats words into the microphone, taps picture and letter
cards, builds words from letter tiles and types words. It needs no network.")
set(CPACK_DEBIAN_PACKAGE_SECTION education)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE https://www.veltanor.com/)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS gstreamer1.0-plugins-good)
include(CPack)

# What Debian asks of every package's documentation: the copyright file (the
# machine-readable format), the changelog and the manual page, the last two
# compressed as gzip -9n does (no name or time stamp, so builds are the same).
install(FILES ${CMAKE_CURRENT_LIST_DIR}/copyright DESTINATION ${CMAKE_INSTALL_DOCDIR})
configure_file(${CMAKE_CURRENT_LIST_DIR}/changelog.in ${CMAKE_BINARY_DIR}/packaging/changelog @ONLY)
find_program(VELTANOR_GZIP gzip REQUIRED)
set(compressed_documents "")
foreach(document ${CMAKE_BINARY_DIR}/packaging/changelog ${CMAKE_CURRENT_LIST_DIR}/veltanor.1)
  get_filename_component(name ${document} NAME)
  set(compressed ${CMAKE_BINARY_DIR}/packaging/${name}.gz)
  add_custom_command(OUTPUT ${compressed}
    COMMAND ${VELTANOR_GZIP} -9n -c ${document} > ${compressed}
    DEPENDS ${document}
    VERBATIM)
  list(APPEND compressed_documents ${compressed})
endforeach()
add_custom_target(veltanor_package_documents ALL DEPENDS ${compressed_documents})
install(FILES ${CMAKE_BINARY_DIR}/packaging/changelog.gz DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(FILES ${CMAKE_BINARY_DIR}/packaging/veltanor.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
