/*
 * Keeps each waiting reply in a map from its token to its bytes, view and deadline; a read, the
 * view's departure or the deadline erases the entry.
 */
#include "reponses_differees.hpp"

#include "interne.hpp"

namespace cadre::detail {

std::string ReponsesDifferees::deposer(const void* vue, Possede<GBytes, g_bytes_unref> octets, gint64 maintenant_us) {
  std::string jeton = cle_aleatoire();
  attente_.insert_or_assign(jeton, Attente{std::move(octets), vue, maintenant_us + DUREE_MAX_US});
  return jeton;
}

Possede<GBytes, g_bytes_unref> ReponsesDifferees::retirer(std::string_view jeton) {
  auto it = attente_.find(jeton);
  if (it == attente_.end()) return nullptr;
  // Moved out first, since the erase destroys the entry.
  auto octets = std::move(it->second.octets);
  attente_.erase(it);
  return octets;
}

void ReponsesDifferees::oublier(const void* vue) {
  std::erase_if(attente_, [vue](const auto& p) { return p.second.vue == vue; });
}

void ReponsesDifferees::expirer(gint64 maintenant_us) {
  // The bound is inclusive: deposited at 5 s, an entry goes from 65 s on.
  std::erase_if(attente_, [maintenant_us](const auto& p) { return p.second.echeance_us <= maintenant_us; });
}

}  // namespace cadre::detail
