# The host reaches the framework through its public headers (<cadre/...>) alone: fails when
# a source of the host includes one of the framework's own, by a path into framework/src or
# by the name of a header there that is not beside the source.
# cmake -DRACINE=<checkout> -P entetes_du_cadre.cmake
cmake_minimum_required(VERSION 3.25)
set(internes_racine ${RACINE}/framework/src)
file(GLOB_RECURSE internes RELATIVE ${internes_racine} ${internes_racine}/*.hpp ${internes_racine}/*.h)
file(GLOB_RECURSE sources ${RACINE}/src/*.cpp ${RACINE}/src/*.hpp ${RACINE}/mobile-plugins/*.cpp
     ${RACINE}/mobile-plugins/*.hpp)
set(fautes "")
foreach(source ${sources})
  get_filename_component(dossier ${source} DIRECTORY)
  file(STRINGS ${source} lignes REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"]")
  foreach(ligne ${lignes})
    if(NOT ligne MATCHES "include[ \t]*[<\"]([^>\"]+)[>\"]")
      continue()
    endif()
    set(nom ${CMAKE_MATCH_1})
    get_filename_component(resolu ${dossier}/${nom} ABSOLUTE)
    string(FIND "${resolu}" "${internes_racine}/" debut)
    if(nom MATCHES "framework/src/" OR debut EQUAL 0 OR (nom IN_LIST internes AND NOT EXISTS ${dossier}/${nom}))
      file(RELATIVE_PATH court ${RACINE} ${source})
      string(APPEND fautes "\n  ${court}: ${ligne}")
    endif()
  endforeach()
endforeach()
if(fautes)
  message(FATAL_ERROR "framework internals included by the host:${fautes}")
endif()
