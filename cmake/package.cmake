# The Debian package (`make package`: CPack's DEB generator over the
# install rules).  The libraries the programs link come from the system and
# are declared, never bundled: dpkg-shlibdeps reads them from the binaries
# when it is there (dpkg-dev), else the list below names them.  The font
# the PDF module asks fontconfig for is no linked library, so it is always
# named.  (CPack tells the binaries from the other files with `file`.)
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME quillmark)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Quillmark")
set(CPACK_PACKAGE_CONTACT "Quillmark maintainers <maintainers@quillmark.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "multi-client general ledger for the terminal")
# The synopsis is the summary; CPack puts it before this and indents both.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "The general-ledger module of a multi-client accounting suite: ten
interactive terminal programs (client register, chart of accounts, batch
entry and posting, closing entries, month-end and year-end, budgets,
custom and standard financial statements, consolidation) over the
original fixed-length record files, and gltool, which reads, checks,
exports and imports those files from the command line.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_STRIP_FILES ON)

find_program(QM_DPKG_SHLIBDEPS dpkg-shlibdeps)
find_program(QM_FILE file)
if(QM_DPKG_SHLIBDEPS AND QM_FILE)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-dejavu-core")
else()
  set(CPACK_DEBIAN_PACKAGE_DEPENDS
      "libc6, libstdc++6, libgcc-s1, libncursesw6, libtinfo6, libcairo2, libfontconfig1, fonts-dejavu-core")
endif()

# What Debian asks of every package besides its files: the copyright and the
# changelog in share/doc/<package>, the changelog compressed.
set(doc_dir ${CMAKE_INSTALL_DATADIR}/doc/${CPACK_PACKAGE_NAME})
set(QM_PACKAGE_STAGING ${CMAKE_BINARY_DIR}/package-doc)
configure_file(${CMAKE_CURRENT_LIST_DIR}/changelog.in ${QM_PACKAGE_STAGING}/changelog @ONLY)
add_custom_command(
  OUTPUT ${QM_PACKAGE_STAGING}/changelog.gz
  COMMAND gzip -9nc ${QM_PACKAGE_STAGING}/changelog > ${QM_PACKAGE_STAGING}/changelog.gz
  DEPENDS ${QM_PACKAGE_STAGING}/changelog
  VERBATIM)
add_custom_target(package_doc ALL DEPENDS ${QM_PACKAGE_STAGING}/changelog.gz)
add_dependencies(installable package_doc)
install(FILES ${CMAKE_CURRENT_LIST_DIR}/copyright DESTINATION ${doc_dir})
install(FILES ${QM_PACKAGE_STAGING}/changelog.gz DESTINATION ${doc_dir})

include(CPack)
