#include "state/preferences.hpp"

#include <chrono>

bool LectureJson<EntreePlaylistFichier>::lire(const Json& v, EntreePlaylistFichier& sortie, std::string& erreur) {
  if (v.is_string()) {
    sortie = {v.get_ref<const std::string&>(), -1.0};
    return true;
  }
  std::string raison;
  if ((v.is_object() || v.is_array()) && lire_par_champs(v, sortie, raison)) return true;
  erreur = "data did not match any variant of untagged enum FormeFichierPlaylist";
  return false;
}

Resultat<Preferences> lire_preferences_texte(std::string_view texte) { return lire_json<Preferences>(texte); }

Resultat<Preferences> lire_preferences_valeur(const Json& valeur) { return lire_json_valeur<Preferences>(valeur); }

Json preferences_en_json(const Preferences& p) { return en_json(p); }

std::string texte_joli(const Preferences& p) { return ecrire_json_joli(en_json(p)); }

std::string texte_compact(const Preferences& p) { return ecrire_json(en_json(p)); }

void reparer_dates(Preferences& p, double maintenant) {
  for (auto& liste : p.playlists)
    for (auto& f : liste.fichiers)
      if (f.dateAjout < 0) f.dateAjout = liste.dateCreation;
  const std::size_t n = p.favoris.size();
  for (std::size_t i = 0; i < n; ++i)
    if (p.favoris[i].dateAjout < 0) p.favoris[i].dateAjout = maintenant + static_cast<double>(n - i) * -1000.0;
}

double maintenant_ms() {
  using namespace std::chrono;
  auto ms = duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
  return ms < 0 ? 0.0 : static_cast<double>(ms);
}
