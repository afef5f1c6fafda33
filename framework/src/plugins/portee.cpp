#include <string_view>

#include "cadre/plugins.hpp"

namespace cadre::plugins {

namespace {

// "*" (and so "**") matches any run of characters, "/" included; everything else literally.
bool correspond(std::string_view motif, std::string_view texte) {
  size_t m = 0, t = 0, etoile = std::string_view::npos, reprise = 0;
  while (t < texte.size()) {
    if (m < motif.size() && motif[m] == '*') {
      etoile = m++;
      reprise = t;
    } else if (m < motif.size() && motif[m] == texte[t]) {
      ++m;
      ++t;
    } else if (etoile != std::string_view::npos) {
      m = etoile + 1;
      t = ++reprise;
    } else {
      return false;
    }
  }
  while (m < motif.size() && motif[m] == '*') ++m;
  return m == motif.size();
}

}  // namespace

bool PorteeUrl::admet(std::string_view url) const {
  // Control characters and spaces never belong to an address; they could hide a second one.
  for (unsigned char c : url)
    if (c <= 0x20 || c == 0x7f) return false;
  for (auto& r : refuses)
    if (correspond(r, url)) return false;
  for (auto& a : autorises)
    if (correspond(a, url)) return true;
  return false;
}

}  // namespace cadre::plugins
