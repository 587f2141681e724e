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
set(CPACK_PACKAGE_CONTACT "Vel Tanor")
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
