/*
 * Builds a child's environment from a fixed list of names, and describes it and the command line
 * in two log events. Both sides read the host through variable_lisible, so a listed variable that
 * is unset or not UTF-8 is left out of the one and shown as absent in the other.
 */
#include "tools/environnement.hpp"

#include <cstdlib>
#include <optional>

#include "common/evenements.hpp"
#include "tools/chemins.hpp"
#include "common/texte.hpp"

namespace {
std::optional<std::string_view> variable_lisible(std::string_view nom) {
  const char* v = std::getenv(std::string(nom).c_str());
  if (!v || !est_utf8_valide(v)) return std::nullopt;
  // The view points into the process's own environment and holds until that variable is changed,
  // so the callers use it at once and keep no view.
  return std::string_view(v);
}
}  // namespace

std::vector<std::string> environnement_outils() {
  std::vector<std::string> env;
  env.reserve(VARIABLES_COPIEES.size() + 2);
  for (auto nom : VARIABLES_COPIEES)
    if (auto v = variable_lisible(nom)) env.push_back(std::string(nom) + "=" + std::string(*v));
  env.emplace_back("PYTHONIOENCODING=utf-8");
  env.emplace_back("PYTHONUTF8=1");
  return env;
}

std::string texte_commande_diagnostic(const std::filesystem::path& programme, const std::vector<std::string>& arguments) {
  // Quoted as is, nothing escaped: the line is for reading, not for pasting into a shell.
  std::string texte = "\"" + texte_chemin(programme) + "\" ";
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    if (i) texte += ' ';
    texte += '"';
    texte += arguments[i];
    texte += '"';
  }
  return texte;
}

std::string texte_environnement_diagnostic() {
  std::string texte;
  auto partie = [&](std::string_view nom) {
    texte.append(nom);
    // PATH is reduced to its length in bytes; the other values are written out in full.
    auto v = variable_lisible(nom);
    if (!v) texte += "=(absent)";
    else if (nom == "PATH") texte += "=(present, " + std::to_string(v->size()) + " caracteres)";
    else texte += "=" + std::string(*v);
    texte += " | ";
  };
  for (auto nom : VARIABLES_COPIEES) partie(nom);
  partie("PYTHONIOENCODING");
  texte += "PYTHONUTF8=1 (force)";
  return texte;
}

void journaliser_diagnostic(const std::filesystem::path& programme, const std::vector<std::string>& arguments) {
  emettre_evenement("raduveva-log", Json("[DIAGNOSTIC] Commande : " + texte_commande_diagnostic(programme, arguments)));
  emettre_evenement("raduveva-log", Json("[DIAGNOSTIC] Environnement transmis a yt-dlp : " + texte_environnement_diagnostic()));
}
