#include "state/fichiers_etat.hpp"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <optional>
#include <system_error>

#include "common/donnees.hpp"
#include "common/ecriture_atomique.hpp"
#include "common/lecture_fichier.hpp"
#include "common/texte.hpp"

namespace fs = std::filesystem;

namespace {

Resultat<fs::path> chemin_etat(std::string_view nom) {
  auto dossier = preparer_dossier_donnees_application();
  if (!dossier) return erreur(dossier.erreur());
  return *dossier / nom;
}

fs::path chemin_rejete(const fs::path& chemin) { return fs::path(chemin.string() + ".rejete"); }

// The host's own log (standard error, the session journal of a desktop start): the page's
// journal is not listening yet when the state files are loaded.
void noter(const std::string& ligne) { std::fprintf(stderr, "%s\n", ligne.c_str()); }

// A file we may not read, a folder or another special file (a FIFO, a link to a device) in
// its place, or a file too large to be a record, would be overwritten by the next save, or
// fail every save: it goes aside under ".rejete" as a refused file does, by a rename, which
// needs no right on the file itself. An older ".rejete" gives way unless it is a folder
// with something in it. Other failures (no such file, too many open files, an I/O error)
// leave the file where it is.
void ecarter_illisible(const fs::path& chemin, int cause) {
  if (cause != EACCES && cause != EPERM && cause != EISDIR && cause != EINVAL && cause != EFBIG) return;
  const fs::path cible = chemin_rejete(chemin);
  std::error_code ec;
  fs::rename(chemin, cible, ec);
  if (ec) {
    std::error_code ignore;
    fs::remove(cible, ignore);
    ec.clear();
    fs::rename(chemin, cible, ec);
  }
  const std::string nom = chemin.filename().string();
  const std::string debut = nom + " illisible (" + texte_erreur_systeme(cause) + ")";
  if (ec) noter(debut + ", et impossible a mettre de cote : " + texte_erreur_systeme(ec.value()));
  else noter(debut + " : mis de cote sous " + cible.filename().string());
}

// The content, or none once a missing or unreadable file was dealt with.
std::optional<std::string> lire_etat(const fs::path& chemin) {
  // A long-time user's record is a few megabytes.
  constexpr std::uint64_t taille_max = 64ull << 20;
  auto lu = lire_fichier_regulier(chemin, taille_max);
  if (!lu.contenu) ecarter_illisible(chemin, lu.cause);
  return std::move(lu.contenu);
}

Resultat<Rien> ecrire_etat(const fs::path& cible, std::string_view octets, std::string_view texte_ecriture,
                           std::string_view texte_finalisation) {
  auto echec = ecrire_json_atomique(cible, octets);
  if (!echec) return Rien{};
  auto texte = echec->etape == EtapeEcriture::ecriture ? texte_ecriture : texte_finalisation;
  return erreur(std::string(texte) + " : " + echec->cause);
}

}  // namespace

// The size of the text last read or written: the next one is about as long.
static std::atomic<std::size_t> derniere_taille{0};

Resultat<fs::path> chemin_preferences() { return chemin_etat("preferences.json"); }
Resultat<fs::path> chemin_file_attente() { return chemin_etat("file-attente.json"); }

Preferences charger_preferences() {
  Preferences p;
  if (auto chemin = chemin_preferences()) {
    if (auto texte = lire_etat(*chemin)) {
      derniere_taille.store(texte->size(), std::memory_order_relaxed);
      // Bytes that are not UTF-8 fail the strict parse as well, wherever they stand.
      if (auto lu = lire_preferences_texte(*texte)) {
        p = std::move(*lu);
      } else if (texte->find_first_not_of(" \t\n\r") != std::string::npos) {
        // A blank file holds nothing to recover and must not replace an earlier copy.
        std::error_code ec;
        const fs::path cible = chemin_rejete(*chemin);
        fs::copy_file(*chemin, cible, fs::copy_options::overwrite_existing, ec);
        const std::string debut = chemin->filename().string() + " refuse (" + lu.erreur() + ")";
        if (ec) noter(debut + ", et impossible a copier : " + texte_erreur_systeme(ec.value()));
        else noter(debut + " : copie sous " + cible.filename().string());
      }
    }
  }
  reparer_dates(p, maintenant_ms());
  return p;
}

Resultat<Rien> sauvegarder_preferences(const Preferences& p) {
  auto chemin = chemin_preferences();
  if (!chemin) return erreur(chemin.erreur());
  // Building the text can't fail: absent values and non-finite floats are written null.
  // The buffer starts with room for the last text and a little more: one save changes
  // little of a long record.
  const std::size_t prevu = derniere_taille.load(std::memory_order_relaxed);
  std::string texte = texte_joli(p, prevu + prevu / 16);
  derniere_taille.store(texte.size(), std::memory_order_relaxed);
  return ecrire_etat(*chemin, texte, "Impossible d'ecrire les preferences",
                     "Impossible de finaliser l'enregistrement des preferences");
}

Preferences PreferencesGardees::charger() {
  std::lock_guard<std::mutex> garde(verrou_);
  Preferences p = charger_preferences();
  garde_ = p;
  return p;
}

Resultat<Rien> PreferencesGardees::sauvegarder(Preferences p) {
  std::lock_guard<std::mutex> garde(verrou_);
  auto r = sauvegarder_preferences(p);
  if (r) garde_ = std::move(p);
  return r;
}

Resultat<Rien> PreferencesGardees::modifier(const std::vector<std::string>& cles,
                                           const std::function<Resultat<Rien>(Preferences&)>& changer) {
  std::lock_guard<std::mutex> garde(verrou_);
  if (!garde_) return erreur(std::string(SANS_RECORD_GARDE));
  // The named keys' values aside, in a record whose other keys stay at their defaults.
  using Champ = std::decay_t<decltype(LectureJson<Preferences>::champs[0])>;
  std::vector<const Champ*> touches;
  Preferences avant;
  for (const auto& cle : cles)
    for (const auto& c : LectureJson<Preferences>::champs)
      if (c.cle == cle && std::find(touches.begin(), touches.end(), &c) == touches.end()) {
        touches.push_back(&c);
        c.copier(*garde_, avant);
      }
  auto remettre = [&] {
    for (const auto* c : touches) c->echanger(avant, *garde_);
  };
  if (auto r = changer(*garde_); !r) {
    remettre();
    return r;
  }
  auto r = sauvegarder_preferences(*garde_);
  if (!r) remettre();
  return r;
}

std::optional<Json> PreferencesGardees::en_json(const std::function<Json(const Preferences&)>& lire) {
  std::lock_guard<std::mutex> garde(verrou_);
  if (!garde_) return std::nullopt;
  return lire(*garde_);
}

std::string charger_file_attente() {
  auto chemin = chemin_file_attente();
  if (!chemin) return "[]";
  auto texte = lire_etat(*chemin);
  if (!texte || !est_utf8_valide(*texte)) return "[]";
  return std::move(*texte);
}

Resultat<Rien> sauvegarder_file_attente(std::string_view contenu) {
  auto chemin = chemin_file_attente();
  if (!chemin) return erreur(chemin.erreur());
  return ecrire_etat(*chemin, contenu, "Impossible d'ecrire la file d'attente",
                     "Impossible de finaliser l'enregistrement de la file d'attente");
}
