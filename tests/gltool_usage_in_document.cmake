# Every command and option gltool's usage names must be named in DOCUMENT
# too (the manual page, a completion script), so the two cannot drift apart.
# With KINDS the kinds `dump --kind` takes must be there as well.  WITHOUT
# takes words out of the document first: a test that the check catches each
# of them missing.
#
#   cmake -DGLTOOL=path -DDOCUMENT=path [-DKINDS=ON] [-DWITHOUT=a,b] -P gltool_usage_in_document.cmake
execute_process(COMMAND ${GLTOOL} --help OUTPUT_VARIABLE usage RESULT_VARIABLE status)
if(NOT status EQUAL 0 OR usage STREQUAL "")
  message(FATAL_ERROR "${GLTOOL} --help failed (${status})")
endif()
file(READ ${DOCUMENT} text)
string(REPLACE "," ";" WITHOUT "${WITHOUT}")
foreach(word IN LISTS WITHOUT)
  string(REPLACE "${word}" "" text "${text}")
endforeach()
get_filename_component(name ${DOCUMENT} NAME)

# The commands: the lines of two blanks and a name between "Commands:" and
# the first empty line (descriptions and continued synopses lie deeper).
string(REGEX REPLACE ".*\nCommands:\n" "" commands_part "${usage}")
string(REGEX REPLACE "\n\n.*" "" commands_part "${commands_part}")
string(REGEX MATCHALL "(^|\n)  [a-z][a-z-]*" commands "${commands_part}")
list(TRANSFORM commands REPLACE "^\n?  " "")
string(REGEX MATCHALL "--[a-z][a-z-]*" options "${usage}")
list(REMOVE_DUPLICATES options)
# "--name VALUE or --name=VALUE" shows how options are written; no option.
list(REMOVE_ITEM options --name)
set(kinds)
if(KINDS)
  string(REGEX REPLACE ".*from --kind:\n" "" kinds_part "${usage}")
  string(REGEX MATCHALL "(^|\n)  [a-z]+\t" kinds "${kinds_part}")
  list(TRANSFORM kinds REPLACE "^\n?  ([a-z]+)\t$" "\\1")
endif()

list(LENGTH commands command_count)
list(LENGTH options option_count)
if(command_count LESS 10 OR option_count LESS 10 OR (KINDS AND NOT kinds))
  message(FATAL_ERROR "the usage read wrongly: commands '${commands}', options '${options}', kinds '${kinds}'")
endif()

# A word is named when it stands alone: no letter, digit or hyphen either
# side.  A manual page (scdoc) names it in bold, and a command at the start
# of a line, where its entry begins.
set(before_command "[^a-zA-Z0-9-]")
set(before "[^a-zA-Z0-9-]")
set(after "[^a-zA-Z0-9-]")
if(name MATCHES "[.]scd$")
  set(before_command "\n\\*")
  set(before "\\*")
  set(after "\\*")
endif()
set(missing)
foreach(what command option kind)
  set(lead "${before}")
  if(what STREQUAL "command")
    set(lead "${before_command}")
  endif()
  foreach(word IN LISTS ${what}s)
    if(NOT " ${text} " MATCHES "${lead}${word}${after}")
      list(APPEND missing "${name} does not name the ${what} ${word}")
    endif()
  endforeach()
endforeach()
if(missing)
  list(JOIN missing "\n" lines)
  message(FATAL_ERROR "${lines}")
endif()
message(STATUS "${name} names the commands ${commands}, the options ${options} and the kinds ${kinds}")
