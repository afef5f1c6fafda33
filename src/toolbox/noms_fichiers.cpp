#include "toolbox/noms_fichiers.hpp"

#include "common/texte.hpp"

std::string minuscules(std::string_view t) {
  std::string r(t);
  for (char& c : r)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return r;
}

std::string base_dans_limite(std::string_view base, std::size_t autour) {
  constexpr std::size_t NOM_MAX = 255;
  return std::string(couper_octets(base, autour >= NOM_MAX ? 0 : NOM_MAX - autour));
}
