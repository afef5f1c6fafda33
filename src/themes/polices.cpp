/*
 * Lists the font families fontconfig knows and cuts CSS font stacks down to them.
 * familles_polices_installees builds a lowercased, sorted list, which pile_installee searches and
 * script_polices_demarrage writes into the page's start script. An empty list means nothing is
 * known, and stacks are then left whole.
 */
#include "themes/polices.hpp"

#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <array>
#include <memory>

#include "common/json.hpp"
#include "common/texte.hpp"
#include "pile_police_defaut.hpp"

namespace {

// Leaves bytes outside A to Z alone, so UTF-8 names stay intact and the locale plays no part.
void minuscules_ascii(std::string& s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
}

// CSS keywords, not names of installed fonts, so they are kept without a search. Lowercase, as the
// name is lowered before the comparison.
constexpr std::array<std::string_view, 13> GENERIQUES = {
    "serif", "sans-serif", "monospace", "cursive", "fantasy", "system-ui", "emoji", "math",
    "fangsong", "ui-serif", "ui-sans-serif", "ui-monospace", "ui-rounded"};

}  // namespace

std::vector<std::string> familles_polices_installees() {
  std::vector<std::string> familles;
  std::unique_ptr<FcPattern, decltype(&FcPatternDestroy)> motif(FcPatternCreate(), &FcPatternDestroy);
  // An empty pattern matches every font, and the object set limits what is returned to the family
  // names.
  std::unique_ptr<FcObjectSet, decltype(&FcObjectSetDestroy)> champs(FcObjectSetBuild(FC_FAMILY, nullptr),
                                                                      &FcObjectSetDestroy);
  if (!motif || !champs) return familles;
  std::unique_ptr<FcFontSet, decltype(&FcFontSetDestroy)> polices(FcFontList(nullptr, motif.get(), champs.get()),
                                                                  &FcFontSetDestroy);
  if (!polices) return familles;
  for (int i = 0; i < polices->nfont; ++i) {
    FcChar8* nom = nullptr;
    // One font may carry several family names; the index rises until fontconfig has no more.
    for (int n = 0; FcPatternGetString(polices->fonts[i], FC_FAMILY, n, &nom) == FcResultMatch; ++n) {
      // Compared as CSS compares names: ASCII letters without regard to case.
      std::string bas(reinterpret_cast<const char*>(nom));
      minuscules_ascii(bas);
      familles.push_back(std::move(bas));
    }
  }
  // The sort serves twice: unique only removes neighbours, and pile_installee does a binary
  // search.
  std::sort(familles.begin(), familles.end());
  familles.erase(std::unique(familles.begin(), familles.end()), familles.end());
  return familles;
}

// With only "arial" installed, the stack "Inter", Arial, sans-serif becomes Arial, sans-serif.
std::string pile_installee(std::string_view pile, const std::vector<std::string>& familles) {
  if (familles.empty()) return std::string(pile);
  std::string gardees;
  std::size_t debut = 0;
  // With "<=", the piece after the last comma is handled too; fin + 1 then passes the size and
  // ends the loop.
  while (debut <= pile.size()) {
    std::size_t fin = std::min(pile.find(',', debut), pile.size());
    std::string_view famille = rogner(pile.substr(debut, fin - debut));
    std::string nom(famille);
    // Quotes are removed for the comparison only; the kept family is copied as it was written.
    if (nom.size() >= 2 && (nom.front() == '"' || nom.front() == '\'') && nom.back() == nom.front())
      nom = nom.substr(1, nom.size() - 2);
    minuscules_ascii(nom);
    bool gardee = std::find(GENERIQUES.begin(), GENERIQUES.end(), nom) != GENERIQUES.end() ||
                  std::binary_search(familles.begin(), familles.end(), nom);
    if (gardee && !famille.empty()) {
      if (!gardees.empty()) gardees += ", ";
      gardees += famille;
    }
    debut = fin + 1;
  }
  return gardees.empty() ? std::string(pile) : gardees;
}

std::string script_polices_demarrage(const std::vector<std::string>& familles) {
  if (familles.empty()) return {};
  // Written as JSON: a font's name is outside text, and never becomes code.
  Json liste = Json::array();
  for (const auto& f : familles) liste.push_back(f);
  // ecrire_json also gives the stack its quotes and escapes, so quoted family names inside it
  // cannot end the string.
  return "window.__FAMILLES_POLICES__=" + ecrire_json(liste) +
         ";document.documentElement.style.setProperty(\"--font-principale\"," +
         ecrire_json(Json(pile_installee(PILE_POLICE_DEFAUT, familles))) + ");";
}
