/*
 * Decides, from a Range header and a file size alone, between the whole file, one span of it and a
 * refusal.
 */
#include "plage_http.hpp"

#include <algorithm>
#include <charconv>
#include <optional>

namespace cadre {

namespace {

std::optional<std::uint64_t> nombre(std::string_view s) {
  std::uint64_t v = 0;
  auto [fin, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  // A sign, a stray character or an overflow makes the whole text no number.
  if (s.empty() || ec != std::errc{} || fin != s.data() + s.size()) return std::nullopt;
  return v;
}

}  // namespace

PlageHttp decider_plage(std::string_view entete, std::uint64_t taille) {
  const PlageHttp entier{PlageHttp::Genre::entier, 0, taille};
  constexpr std::string_view UNITE = "bytes=";
  if (!entete.starts_with(UNITE) || entete.find(',') != std::string_view::npos) return entier;
  auto spec = entete.substr(UNITE.size());
  auto tiret = spec.find('-');
  if (tiret == std::string_view::npos) return entier;
  auto texte_debut = spec.substr(0, tiret), texte_fin = spec.substr(tiret + 1);
  auto debut = nombre(texte_debut), fin = nombre(texte_fin);
  // For 1000 bytes, "200-5000" is clipped to 200..999, 800 bytes long, and "-300" starts at 700.
  std::uint64_t premier = 0, dernier = taille ? taille - 1 : 0;
  if (!texte_debut.empty()) {
    if (!debut || (!texte_fin.empty() && !fin)) return entier;
    premier = *debut;
    if (fin) dernier = std::min(*fin, dernier);
  } else {
    if (!fin || *fin == 0) return entier;  // a suffix of nothing asks for nothing servable
    premier = *fin >= taille ? 0 : taille - *fin;  // suffix: the last bytes
  }
  // A span of an empty file ends here too, since 0 >= 0, as does "500-200".
  if (premier >= taille || premier > dernier) return {PlageHttp::Genre::insatisfiable, 0, 0};
  return {PlageHttp::Genre::partiel, premier, dernier - premier + 1};
}

}  // namespace cadre
