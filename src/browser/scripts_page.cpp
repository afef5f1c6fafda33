/*
 * Hands out the page scripts, two of them fixed and the polling one filled in with the button
 * colours on each call.
 */
#include "browser/scripts_page.hpp"

#include "SCRIPT_LIENS.hpp"
#include "SCRIPT_PAUSE.hpp"
#include "SCRIPT_SONDAGE.hpp"
#include "common/json.hpp"

namespace {

void remplacer(std::string& texte, std::string_view marque, std::string_view valeur) {
  std::string litteral;
  ecrire_chaine_json(litteral, valeur);
  // The search resumes after the inserted literal, so a value that itself contains the mark is not
  // replaced again without end.
  for (auto p = texte.find(marque); p != std::string::npos; p = texte.find(marque, p + litteral.size()))
    texte.replace(p, marque.size(), litteral);
}

}  // namespace

std::string_view script_pause() { return SCRIPT_PAUSE; }
std::string_view script_liens() { return SCRIPT_LIENS; }

std::string construire_script_sondage(std::string_view accent, std::string_view texte) {
  std::string script(SCRIPT_SONDAGE);
  // The marks are whole string literals of the template, quotes included.
  remplacer(script, "\"{{accent}}\"", accent);
  remplacer(script, "\"{{texte}}\"", texte);
  return script;
}
