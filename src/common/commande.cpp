/*
 * Looks up a command's arguments in its JSON payload and words the errors. The payload is parsed
 * at the first lookup and kept, so later keys reuse the value or the same parse error. A command
 * that looks up no key never has its payload parsed.
 */
#include "common/commande.hpp"

#include <algorithm>

namespace commandes {

std::string texte_cle_manquante(std::string_view commande, std::string_view cle) {
  return "command " + std::string(commande) + " missing required key " + std::string(cle);
}

std::string texte_argument_invalide(std::string_view commande, std::string_view cle, std::string_view message) {
  return "invalid args `" + std::string(cle) + "` for command `" + std::string(commande) + "`: " + std::string(message);
}

// True with a null `v` means the key is absent, which the caller judges by whether it is optional.
// A found `v` points into `valeur_` and lives no longer than this reader.
bool LectureArguments::trouver(std::string_view cle, const Json*& v) {
  if (octets_) {
    erreur_ = "command " + std::string(commande_) + " expected a value for key " + std::string(cle) +
              " but the IPC call used a bytes payload";
    return false;
  }
  if (!analyse_) {
    analyse_ = true;
    auto r = valeur_argument(args_);
    if (r) valeur_ = std::move(*r);
    else erreur_analyse_ = r.erreur();
  }
  if (!erreur_analyse_.empty()) return invalide(cle, erreur_analyse_);
  v = nullptr;
  if (!valeur_.is_object()) return true;
  // Keys are sorted by bytes (valeur_argument).
  const auto& m = static_cast<const Json::object_t::Container&>(valeur_.get_ref<const Json::object_t&>());
  auto it = std::lower_bound(m.begin(), m.end(), cle, [](const auto& p, std::string_view k) { return p.first < k; });
  // The search stops at the first key not below `cle`: with "a" and "c", looking for "b" lands on
  // "c", hence the equality test.
  if (it != m.end() && it->first == cle) v = &it->second;
  return true;
}

bool LectureArguments::manquante(std::string_view cle) {
  erreur_ = texte_cle_manquante(commande_, cle);
  return false;
}

bool LectureArguments::invalide(std::string_view cle, const std::string& message) {
  erreur_ = texte_argument_invalide(commande_, cle, message);
  return false;
}

}  // namespace commandes
