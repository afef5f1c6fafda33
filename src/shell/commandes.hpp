#pragma once
// The command table: the interface's only way into the host. Each of the 66 commands has a
// type below (its name, whether it runs on the main thread or as a task, and its argument
// record in reading order); `table_commandes` matches the name, reads the arguments with
// the strict reader and runs the body registered for the command.
//
// Registering a body (from the owner's own file; once, before the event loop runs):
//
//   #include "shell/commandes.hpp"
//   void enregistrer_commandes_telechargements() {
//     commandes::enregistrer<commandes::cmd::pause_raduveva>(
//         [](commandes::cmd::pause_raduveva::Args a, commandes::Contexte) -> asio::awaitable<Resultat<Json>> {
//           co_return Json(co_await mettre_en_pause(a.id));
//         });
//     commandes::enregistrer<commandes::cmd::mode_developpement>(
//         [](commandes::SansArguments, const commandes::Contexte&) -> Resultat<Json> { return Json(false); });
//   }
//
// and one call of enregistrer_commandes_telechargements() in shell/lancement.cpp.
// - `Fil::principal` bodies are plain functions `Resultat<Json>(Args, const Contexte&)`,
//   run at once on the main thread: short work only.
// - `Fil::tache` bodies are coroutines `asio::awaitable<Resultat<Json>>(Args, Contexte)`
//   run on pool_taches(); several may run at once, exclusion is the body's own. They take
//   Contexte by value: it must outlive the caller's frame.
// - A body answers a value (Json(nullptr) for "no value") or its French error text; the
//   table writes the value with ecrire_json. An exception escaping a body becomes its text.
// - A command without a body answers "Fonction non disponible pour le moment : {nom}".
// - Record arguments (`Preferences`, `VideoATraiter`) reach the body as JSON values, sorted
//   as the bridge hands them over; their owner installs the record's reader with
//   definir_verification so that a malformed record is refused in reading order.
// - This header brings Asio in through common/taches.hpp, the library's precompiled
//   header; include it only where bodies are registered.
// - The body receives no state: it captures the managed state of its owner, which holds
//   it, when it is registered.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "common/json.hpp"
#include "common/resultat.hpp"
#include "common/taches.hpp"

namespace cadre {
class Application;
struct Appel;
}  // namespace cadre

namespace commandes {

enum class Fil { principal, tache };

// What a body gets from the framework rather than from JSON.
struct Contexte {
  cadre::Application* app = nullptr;  // null in host tests
  std::string fenetre;                // label of the calling window
  std::string url_page;
};

struct SansArguments {};

// The host's only door for the interface: answers false for a name it does not know (the
// framework then answers "Command {} not found"). Main thread.
bool table_commandes(cadre::Appel& appel);

// The reply channel: the value as JSON text, or the error text. Called exactly once,
// from the main thread for main commands and from a pool thread for tasks.
using Repondre = std::function<void(Resultat<std::string>)>;

// The table without the framework: same matching, reading and bodies, any reply channel.
// Answers false for an unknown name, without calling `repondre`.
bool distribuer(std::string_view nom, std::string args, bool octets, Contexte contexte, Repondre repondre);

// The matching alone: the command's place in the table, or -1.
int indice_commande(std::string_view nom);
inline constexpr std::size_t NOMBRE_COMMANDES = 66;

// The answer of a command whose body is not there yet.
std::string texte_non_disponible(std::string_view commande);

// Record kinds passed through as JSON; see the note at the top.
enum class Enregistrement { Preferences, VideoATraiter };
// Answers the reader's message for a value that is not a valid record, nothing otherwise.
using Verification = std::function<std::optional<std::string>(const Json&)>;
void definir_verification(Enregistrement type, Verification verification);

namespace cmd {

#define COMMANDE(NOM, FIL)                               \
  static constexpr std::string_view nom = #NOM;          \
  static constexpr Fil fil = Fil::FIL

// -- system commands
struct default_raduveva_dir { COMMANDE(default_raduveva_dir, principal); using Args = SansArguments; };
struct mode_developpement { COMMANDE(mode_developpement, principal); using Args = SansArguments; };
struct definir_libelle_verbe_ajouter_file {
  COMMANDE(definir_libelle_verbe_ajouter_file, principal);
  struct Args { std::string libelle; };
};
struct version_windows { COMMANDE(version_windows, tache); using Args = SansArguments; };
struct ajuster_taille_min_fenetre {
  COMMANDE(ajuster_taille_min_fenetre, tache);
  struct Args { double largeurMin = 0, hauteurMin = 0; };
};
// -- start-up files
struct fichiers_demarrage { COMMANDE(fichiers_demarrage, principal); using Args = SansArguments; };
struct fichiers_ajouter_file_demarrage { COMMANDE(fichiers_ajouter_file_demarrage, principal); using Args = SansArguments; };
struct verifier_fichiers_existants {
  COMMANDE(verifier_fichiers_existants, principal);
  struct Args { std::vector<std::string> chemins; };
};
// -- persisted state
struct charger_preferences { COMMANDE(charger_preferences, principal); using Args = SansArguments; };
struct sauvegarder_preferences {
  COMMANDE(sauvegarder_preferences, principal);
  struct Args { Json preferences; };  // a `Preferences` record
};
struct charger_file_attente { COMMANDE(charger_file_attente, principal); using Args = SansArguments; };
struct sauvegarder_file_attente {
  COMMANDE(sauvegarder_file_attente, principal);
  struct Args { std::string contenu; };
};
// -- tools
struct version_locale_yt_dlp { COMMANDE(version_locale_yt_dlp, tache); using Args = SansArguments; };
struct version_locale_ffmpeg { COMMANDE(version_locale_ffmpeg, tache); using Args = SansArguments; };
struct mettre_a_jour_yt_dlp { COMMANDE(mettre_a_jour_yt_dlp, tache); using Args = SansArguments; };
// -- video downloads
struct fetch_info {
  COMMANDE(fetch_info, tache);
  struct Args { std::string url, cookiesBrowser; };
};
struct raduveva_video {
  COMMANDE(raduveva_video, tache);
  struct Args {
    std::uint64_t id = 0;
    std::string url, quality, outDir, sponsorCategories;
    bool embedChapters = false;
    std::string cookiesBrowser;
    std::optional<double> debut, fin, tailleViseeMo, dureePourCalcul;
    std::optional<bool> decoupePrecise, doublePassage;
    bool splitChapters = false, sousTitres = false;
    std::optional<std::string> titreForce;
  };
};
struct pause_raduveva { COMMANDE(pause_raduveva, tache); struct Args { std::uint64_t id = 0; }; };
struct cancel_raduveva { COMMANDE(cancel_raduveva, tache); struct Args { std::uint64_t id = 0; }; };
struct taille_pour_qualite {
  COMMANDE(taille_pour_qualite, tache);
  struct Args { std::string url, quality, cookiesBrowser; };
};
struct debit_audio_pour_qualite_auto {
  COMMANDE(debit_audio_pour_qualite_auto, tache);
  struct Args { std::string url, cookiesBrowser; };
};
// -- playlists
struct fetch_playlist_info {
  COMMANDE(fetch_playlist_info, tache);
  struct Args { std::string url, cookiesBrowser; };
};
struct raduveva_playlist {
  COMMANDE(raduveva_playlist, tache);
  struct Args {
    std::vector<Json> videos;  // `VideoATraiter` records
    std::string quality, outDir, sponsorCategories;
    bool embedChapters = false;
    std::string cookiesBrowser;
    bool splitChapters = false;
    std::uint32_t simultanees = 0;
    bool numeroteFichiers = false;
  };
};
struct pauser_playlist { COMMANDE(pauser_playlist, tache); using Args = SansArguments; };
struct annuler_playlist { COMMANDE(annuler_playlist, tache); using Args = SansArguments; };
struct pauser_video_playlist { COMMANDE(pauser_video_playlist, tache); struct Args { std::string url; }; };
struct retirer_video_playlist { COMMANDE(retirer_video_playlist, tache); struct Args { std::string url; }; };
struct continuer_video_playlist { COMMANDE(continuer_video_playlist, tache); struct Args { std::string url; }; };
struct relancer_video_playlist_echouee { COMMANDE(relancer_video_playlist_echouee, tache); struct Args { std::string url; }; };
// -- in-app browser
struct navigateur_afficher {
  COMMANDE(navigateur_afficher, tache);
  struct Args { std::string url; double x = 0, y = 0, largeur = 0, hauteur = 0; };
};
struct navigateur_reafficher {
  COMMANDE(navigateur_reafficher, tache);
  struct Args { double x = 0, y = 0, largeur = 0, hauteur = 0; };
};
struct navigateur_masquer { COMMANDE(navigateur_masquer, tache); using Args = SansArguments; };
struct navigateur_masquer_sans_pause { COMMANDE(navigateur_masquer_sans_pause, tache); using Args = SansArguments; };
struct navigateur_pauser_video { COMMANDE(navigateur_pauser_video, tache); using Args = SansArguments; };
struct navigateur_precedent { COMMANDE(navigateur_precedent, tache); using Args = SansArguments; };
struct navigateur_suivant { COMMANDE(navigateur_suivant, tache); using Args = SansArguments; };
struct navigateur_recharger { COMMANDE(navigateur_recharger, tache); using Args = SansArguments; };
struct navigateur_maj_couleurs {
  COMMANDE(navigateur_maj_couleurs, principal);
  struct Args { std::string accent, texte; };
};
// -- media library and tags
struct scanner_dossier_source { COMMANDE(scanner_dossier_source, tache); struct Args { std::string dossier; }; };
struct fichiers_media_depuis_chemins {
  COMMANDE(fichiers_media_depuis_chemins, tache);
  struct Args { std::vector<std::string> chemins; };
};
struct emplacement_fichier { COMMANDE(emplacement_fichier, principal); struct Args { std::string chemin; }; };
struct supprimer_fichier_disque { COMMANDE(supprimer_fichier_disque, tache); struct Args { std::string chemin; }; };
struct taille_fichier { COMMANDE(taille_fichier, tache); struct Args { std::string chemin; }; };
struct modifier_metadonnees_audio {
  COMMANDE(modifier_metadonnees_audio, tache);
  struct Args {
    std::string chemin, titre, artiste, album, genre;
    std::optional<std::string> nouvellePochetteChemin;
    bool supprimerPochette = false;
    std::optional<std::string> dossierSource;
  };
};
struct photo_artiste { COMMANDE(photo_artiste, tache); struct Args { std::string nomArtiste; }; };
// -- player and widget
struct remuxer_pour_lecture { COMMANDE(remuxer_pour_lecture, tache); struct Args { std::string chemin; }; };
struct detecter_sous_titres { COMMANDE(detecter_sous_titres, tache); struct Args { std::string cheminVideo; }; };
struct capturer_image_video {
  COMMANDE(capturer_image_video, tache);
  struct Args { std::string chemin; double positionSecondes = 0; std::string cheminSortie; };
};
struct dossier_captures { COMMANDE(dossier_captures, principal); using Args = SansArguments; };
struct taille_cache_disque { COMMANDE(taille_cache_disque, tache); using Args = SansArguments; };
struct vider_cache_disque { COMMANDE(vider_cache_disque, tache); using Args = SansArguments; };
struct activer_widget { COMMANDE(activer_widget, tache); using Args = SansArguments; };
struct quitter_widget { COMMANDE(quitter_widget, tache); using Args = SansArguments; };
// -- toolbox
struct duree_fichier { COMMANDE(duree_fichier, tache); struct Args { std::string chemin; }; };
struct convertir_fichier {
  COMMANDE(convertir_fichier, tache);
  struct Args { std::uint64_t id = 0; std::string cheminSource, formatCible; };
};
struct traiter_fichier_local {
  COMMANDE(traiter_fichier_local, tache);
  struct Args {
    std::uint64_t id = 0;
    std::string cheminSource;
    std::optional<double> debut, fin, tailleViseeMo, dureeTotale;
    bool decoupePrecise = false;
    std::optional<bool> doublePassage;
  };
};
struct generer_miniature {
  COMMANDE(generer_miniature, tache);
  struct Args { std::string chemin, typeMedia; bool grande = false, tresGrande = false; };
};
struct sauvegarder_pochette_reelle {
  COMMANDE(sauvegarder_pochette_reelle, tache);
  struct Args { std::string chemin, urlPochette; };
};
struct dimensions_image { COMMANDE(dimensions_image, tache); struct Args { std::string chemin; }; };
struct traiter_image {
  COMMANDE(traiter_image, tache);
  struct Args {
    std::string cheminSource;
    std::optional<std::string> formatCible;
    std::optional<std::uint32_t> largeur, hauteur, x, y;
  };
};
struct detourer_image {
  COMMANDE(detourer_image, tache);
  struct Args { std::string cheminSource, couleurHex; double tolerance = 0; };
};
struct convertir_image_svg { COMMANDE(convertir_image_svg, tache); struct Args { std::string cheminSource; }; };
struct compresser_image {
  COMMANDE(compresser_image, tache);
  struct Args { std::string cheminSource; double tailleViseeMo = 0; };
};
// -- themes
struct analyser_couleur_image { COMMANDE(analyser_couleur_image, tache); struct Args { std::string chemin; }; };
// -- maker services
struct envoyer_signalement {
  COMMANDE(envoyer_signalement, tache);
  struct Args { std::string typeSignalement; std::optional<std::string> email; std::string message; };
};
// -- mobile
struct telecharger_video_mobile_verifie {
  COMMANDE(telecharger_video_mobile_verifie, tache);
  struct Args { std::string url, qualite; };
};

#undef COMMANDE

}  // namespace cmd

template <class C>
using Corps = std::conditional_t<C::fil == Fil::principal,
                                 std::function<Resultat<Json>(typename C::Args, const Contexte&)>,
                                 std::function<asio::awaitable<Resultat<Json>>(typename C::Args, Contexte)>>;

// The body slot of one command. Written before the event loop runs, read afterwards.
template <class C>
Corps<C>& corps() {
  static Corps<C> c;
  return c;
}

// Installs (or, with nullptr, removes) the body of command C.
template <class C>
void enregistrer(Corps<C> f) {
  corps<C>() = std::move(f);
}

}  // namespace commandes
