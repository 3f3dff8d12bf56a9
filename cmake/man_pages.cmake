# The manual pages: written in scdoc (man/*.scd) and made into roff when the
# build runs, compressed as Debian keeps them, then installed under
# share/man.  Without scdoc the build goes on and installs no pages
# (scripts/install-deps installs it).
find_program(QM_SCDOC scdoc)
find_program(QM_GZIP gzip)

set(QM_MAN_PAGES QM.1 gltool.1 quillmark.7)
set(QM_MAN_DIR ${CMAKE_BINARY_DIR}/man)

if(QM_SCDOC AND QM_GZIP)
  set(outputs)
  foreach(page ${QM_MAN_PAGES})
    string(REGEX MATCH "[0-9]$" section ${page})
    set(source ${CMAKE_SOURCE_DIR}/man/${page}.scd)
    set(roff ${QM_MAN_DIR}/${page})
    add_custom_command(
      OUTPUT ${roff} ${roff}.gz
      COMMAND ${CMAKE_COMMAND} -E make_directory ${QM_MAN_DIR}
      COMMAND ${QM_SCDOC} < ${source} > ${roff}
      # -n leaves the name and time out, so the same page gives the same bytes.
      COMMAND ${QM_GZIP} -9nc ${roff} > ${roff}.gz
      DEPENDS ${source}
      COMMENT "Manual page ${page}"
      VERBATIM)
    list(APPEND outputs ${roff} ${roff}.gz)
    install(FILES ${roff}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man${section})
  endforeach()
  add_custom_target(man_pages ALL DEPENDS ${outputs})
else()
  message(STATUS "scdoc or gzip not found: the manual pages are not built")
  add_custom_target(man_pages)
endif()
