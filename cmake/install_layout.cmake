# Where an installation puts the suite.  Every program, and the PDF module
# the report layer loads from beside them, goes into one private directory,
# lib/quillmark: a program starts the next one from the directory of its own
# executable (/proc/self/exe, links resolved), so the programs must lie
# together there.  QM and gltool are reached from bin through relative
# symbolic links, which keeps the tree movable (DESTDIR, a package root).
include(GNUInstallDirs)

set(QM_PRIVATE_DIR lib/quillmark)

set(QM_INSTALLED_PROGRAMS QM QLG4 QLG411 QLG412 QLG413 QLG414 QLG416 QLG417 QLG421 QLG422 QLG423 QLG424 QLG425 QLG4SYS
                          QLG4DOS gltool)
install(TARGETS ${QM_INSTALLED_PROGRAMS} RUNTIME DESTINATION ${QM_PRIVATE_DIR})
install(TARGETS qmpdfcairo LIBRARY DESTINATION ${QM_PRIVATE_DIR})

# The links are made in the build tree and installed as links.
set(links_dir ${CMAKE_BINARY_DIR}/install-links)
file(MAKE_DIRECTORY ${links_dir})
foreach(command QM gltool)
  file(CREATE_LINK ../${QM_PRIVATE_DIR}/${command} ${links_dir}/${command} SYMBOLIC)
  install(FILES ${links_dir}/${command} DESTINATION ${CMAKE_INSTALL_BINDIR})
endforeach()

include(${CMAKE_CURRENT_LIST_DIR}/man_pages.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/completion.cmake)

# What an install needs built: the programs (whose libraries bring the PDF
# module) and the manual pages.  `make install` and `make package` build
# this rather than every test.
add_custom_target(installable)
add_dependencies(installable programs man_pages qmpdfcairo)
# An install (and CPack's, which runs one) then builds no test: what it
# installs is built by `installable` first.
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY ON)
