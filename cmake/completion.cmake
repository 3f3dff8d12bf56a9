# gltool's completion for bash and zsh, installed where the shells look.
# bash-completion loads completions/<command> from every share directory of
# XDG_DATA_DIRS.  zsh's fpath on Debian holds share/zsh/vendor-completions
# for the system's packages and /usr/local/share/zsh/site-functions for the
# rest, so the directory follows the prefix the install runs with (CPack
# installs with the package's prefix).
install(FILES ${CMAKE_SOURCE_DIR}/completion/gltool.bash
        DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions RENAME gltool)
install(CODE "
  if(CMAKE_INSTALL_PREFIX STREQUAL \"/usr\")
    set(zsh_dir \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_DATADIR}/zsh/vendor-completions\")
  else()
    set(zsh_dir \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_DATADIR}/zsh/site-functions\")
  endif()
  file(INSTALL DESTINATION \"\${zsh_dir}\" TYPE FILE
       FILES \"${CMAKE_SOURCE_DIR}/completion/_gltool\")
")
