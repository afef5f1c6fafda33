# The packaged pictures of the themes, generated at build time by our own program and
# embedded with the interface files. Sets PHOTOS_THEMES (the generated files) and
# ARGUMENTS_PHOTOS_THEMES (the packager's --fichier options for them).
set(NB_FONDS_ECRAN 272)
set(DOSSIER_PHOTOS_THEMES ${CMAKE_BINARY_DIR}/genere/images)

add_executable(generateur_fonds ${CMAKE_CURRENT_LIST_DIR}/generateur_fonds.cpp)
target_link_libraries(generateur_fonds PRIVATE PkgConfig::STB Threads::Threads)
# A build tool, not code under test: optimised and uninstrumented in every build, so that
# the sanitizer build does not spend minutes drawing pictures.
target_compile_options(generateur_fonds PRIVATE ${RADUVEVA_AVERTISSEMENTS} -O2 $<$<BOOL:${RADUVEVA_SANITIZERS}>:-fno-sanitize=all>)
target_link_options(generateur_fonds PRIVATE $<$<BOOL:${RADUVEVA_SANITIZERS}>:-fno-sanitize=all>)

set(PHOTOS_THEMES)
set(ARGUMENTS_PHOTOS_THEMES)
foreach(n RANGE 1 ${NB_FONDS_ECRAN})
  foreach(rel fonds-ecran/image${n}.jpg fonds-ecran/1920/image${n}.jpg fonds-ecran/1280/image${n}.jpg fonds-ecran/apercus/image${n}.jpg)
    list(APPEND PHOTOS_THEMES ${DOSSIER_PHOTOS_THEMES}/${rel})
    list(APPEND ARGUMENTS_PHOTOS_THEMES --fichier /images/${rel}=${DOSSIER_PHOTOS_THEMES}/${rel})
  endforeach()
endforeach()
foreach(rel theme1_anneau.png theme2_widget.png theme1_disque.png disque-vinyle.png)
  list(APPEND PHOTOS_THEMES ${DOSSIER_PHOTOS_THEMES}/${rel})
  list(APPEND ARGUMENTS_PHOTOS_THEMES --fichier /images/${rel}=${DOSSIER_PHOTOS_THEMES}/${rel})
endforeach()

# Wallpapers at 3840 x 2160 for a 4K screen, at half that size for smaller screens and at a
# third of it for small windows;
# previews for the grids at 384 x 216.
add_custom_command(
  OUTPUT ${PHOTOS_THEMES}
  COMMAND generateur_fonds ${DOSSIER_PHOTOS_THEMES} ${NB_FONDS_ECRAN} 3840 2160 384 216
  DEPENDS generateur_fonds
  COMMENT "Generating the wallpapers and the page-theme pictures"
  VERBATIM)
