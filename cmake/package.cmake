# `cpack -G DEB` in the build folder (scripts/dev package) makes a Debian
# package of what `cmake --install` puts in place.
set(CPACK_PACKAGE_NAME quarrow)
set(CPACK_PACKAGE_VENDOR "Quarrow developers")
set(CPACK_PACKAGE_CONTACT "Quarrow developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "dig the readable text out of files that are not text")
# The package's long description, in lines as Debian shows them.
string(JOIN "\n" CPACK_PACKAGE_DESCRIPTION
  "Quarrow reads the raw bytes of any file (a program, a library, a document,"
  "a picture, a disk image), keeps the letters, digits and chosen punctuation,"
  "and shows what it kept as rows in a window, where they can be searched,"
  "saved and printed. quarrow-scan does the same scan on the command line.")
set(CPACK_GENERATOR DEB)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)  # the libraries' packages, found by dpkg-shlibdeps
# The window draws with Liberation Sans and Liberation Serif. ICU is loaded
# only when --charset needs it (engine/text/icu_library.cpp), so
# dpkg-shlibdeps does not see it: its package is named here.
find_package(ICU REQUIRED COMPONENTS uc)
string(REGEX MATCH "^[0-9]+" QUARROW_ICU_MAJOR "${ICU_VERSION}")
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-liberation, libicu${QUARROW_ICU_MAJOR}")
# Without glyphs for Chinese, Japanese, Korean, Thai and the like the strings
# window shows their text as boxes; the program works without them.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-noto-cjk, fonts-noto-core")
include(CPack)
