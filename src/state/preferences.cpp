/*
 * Reads the settings record from text or from parsed JSON, writes it back, and dates the file
 * entries stored without a date. Whole-record reading and writing walk the field table of
 * LectureJson<Preferences>, so key order follows that table. A separate quick path scans the head
 * of the stored text with a small cursor to get the theme mode and language. When the head is not
 * plain enough, that path falls back to loading the whole record through charger_preferences.
 */
#include "state/preferences.hpp"

#include <algorithm>
#include <chrono>
#include <fstream>

#include "state/fichiers_etat.hpp"

bool LectureJson<EntreePlaylistFichier>::lire(const Json& v, EntreePlaylistFichier& sortie, std::string& erreur) {
  if (v.is_string()) {
    // The negative date survives reading and is replaced later by reparer_dates, which needs the
    // whole record to choose a date.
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

Json preferences_en_json(const Preferences& p, bool differees) {
  Json o = Json::object();
  // Appending to the underlying sequence skips the object's own search for an equal key; this
  // relies on the table naming a key once.
  auto& membres = static_cast<Json::object_t::Container&>(o.get_ref<Json::object_t&>());
  for (const auto& c : LectureJson<Preferences>::champs) {
    const bool differee = std::find(CLES_DIFFEREES.begin(), CLES_DIFFEREES.end(), c.cle) != CLES_DIFFEREES.end();
    if (differee != differees) continue;
    membres.emplace_back(std::string(c.cle), Json());
    // The new member is filled in place, before the next append can move the sequence's elements.
    c.ecrire(p, membres.back().second);
  }
  return o;
}

std::string texte_joli(const Preferences& p, std::size_t prevu) { return texte_enregistrement(p, true, prevu); }

std::string texte_compact(const Preferences& p) { return texte_enregistrement(p, false); }

void reparer_dates(Preferences& p, double maintenant) {
  for (auto& liste : p.playlists)
    for (auto& f : liste.fichiers)
      if (f.dateAjout < 0) f.dateAjout = liste.dateCreation;
  const std::size_t n = p.favoris.size();
  // Places count dated entries too. With three undated favourites and maintenant at 10000, the
  // dates are 7000, 8000 and 9000.
  for (std::size_t i = 0; i < n; ++i)
    if (p.favoris[i].dateAjout < 0) p.favoris[i].dateAjout = maintenant + static_cast<double>(n - i) * -1000.0;
}

double maintenant_ms() {
  using namespace std::chrono;
  auto ms = duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
  return ms < 0 ? 0.0 : static_cast<double>(ms);
}

namespace {

// A cursor over the head: each step answers false on anything it does not read plainly.
struct Tete {
  // Slices handed out by chaine_simple point into this text, which must outlive them.
  std::string_view t;
  std::size_t i = 0;

  void blancs() {
    while (i < t.size() && (t[i] == ' ' || t[i] == '\t' || t[i] == '\n' || t[i] == '\r')) ++i;
  }
  // On a mismatch the cursor stays on the unexpected character, so the caller can try another one.
  bool car(char c) {
    blancs();
    if (i >= t.size() || t[i] != c) return false;
    ++i;
    return true;
  }
  // A string without escapes or control characters; `sortie` its content.
  bool chaine_simple(std::string_view& sortie) {
    if (!car('"')) return false;
    const std::size_t debut = i;
    for (; i < t.size(); ++i) {
      // Unsigned, so that UTF-8 bytes above 0x7F are not taken for control characters where char
      // is signed.
      const auto c = static_cast<unsigned char>(t[i]);
      if (c == '"') {
        sortie = t.substr(debut, i - debut);
        ++i;
        return true;
      }
      if (c == '\\' || c < 0x20) return false;
    }
    return false;
  }
  // Any value, passed over: strings with their escapes, nested values by their brackets.
  bool passer_valeur() {
    blancs();
    int profondeur = 0;
    for (; i < t.size(); ++i) {
      const char c = t[i];
      if (c == '"') {
        // The character after a backslash is skipped, so an escaped quote does not end the string.
        for (++i; i < t.size() && t[i] != '"'; ++i)
          if (t[i] == '\\') ++i;
        if (i >= t.size()) return false;
        if (profondeur == 0) {
          ++i;
          return true;
        }
      } else if (c == '{' || c == '[') {
        ++profondeur;
      } else if (c == '}' || c == ']') {
        // This bracket closes the enclosing record, after a bare number or literal; it is left for
        // the caller, as is the comma below.
        if (profondeur == 0) return true;
        if (--profondeur == 0) {
          ++i;
          return true;
        }
      } else if (c == ',' && profondeur == 0) {
        return true;
      }
    }
    return false;
  }
};

}  // namespace

std::optional<DebutPreferences> debut_preferences_texte(std::string_view texte) {
  Tete tete{texte};
  DebutPreferences d;
  // Presence is tracked apart from the values, since d already holds the defaults.
  bool mode = false, langue = false;
  if (!tete.car('{')) return std::nullopt;
  tete.blancs();
  if (tete.i < texte.size() && texte[tete.i] == '}') return d;
  while (!(mode && langue)) {
    std::string_view cle;
    if (!tete.chaine_simple(cle) || !tete.car(':')) return std::nullopt;
    const bool est_mode = cle == "themeMode", est_langue = cle == "langue";
    if (est_mode || est_langue) {
      std::string_view valeur;
      if ((est_mode ? mode : langue) || !tete.chaine_simple(valeur)) return std::nullopt;
      (est_mode ? d.themeMode : d.langue) = std::string(valeur);
      (est_mode ? mode : langue) = true;
    } else if (!tete.passer_valeur()) {
      return std::nullopt;
    }
    // Going round again tests the loop condition, so the scan ends here once both keys are found.
    // Text cut right after the second value has neither mark and answers nothing.
    if (tete.car(',')) continue;
    // The record ends before one of them: that one keeps its default.
    if (tete.car('}')) return d;
    return std::nullopt;
  }
  return d;
}

DebutPreferences debut_preferences() {
  if (auto chemin = chemin_preferences()) {
    // The writer's first keys lie well within the first 64 KB.
    std::ifstream f(*chemin, std::ios::binary);
    if (f) {
      std::string tete(64 * 1024, '\0');
      f.read(tete.data(), static_cast<std::streamsize>(tete.size()));
      // A file shorter than the buffer puts the stream in a failed state, yet gcount still tells
      // what was read; the zero padding is dropped.
      tete.resize(static_cast<std::size_t>(f.gcount()));
      if (auto d = debut_preferences_texte(tete)) return *d;
    }
  }
  const Preferences p = charger_preferences();
  return {p.themeMode, p.langue};
}
