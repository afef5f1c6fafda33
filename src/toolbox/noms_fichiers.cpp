/*
 * Helpers for comparing, lowering and shortening file names.
 */
#include "toolbox/noms_fichiers.hpp"

#include <filesystem>
#include <system_error>

#include "common/texte.hpp"

bool meme_fichier(const std::string& a, const std::string& b) {
  std::error_code ec;
  // An error, such as a missing file, counts as different.
  return std::filesystem::equivalent(a, b, ec);
}

std::string minuscules(std::string_view t) {
  std::string r(t);
  for (char& c : r)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return r;
}

// With 20 bytes around it the base keeps at most 235; from 255 up it becomes empty instead of
// wrapping below zero.
std::string base_dans_limite(std::string_view base, std::size_t autour) {
  constexpr std::size_t NOM_MAX = 255;
  return std::string(couper_octets(base, autour >= NOM_MAX ? 0 : NOM_MAX - autour));
}
