#include "shell/commandes.hpp"

#include <cadre/application.hpp>

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <exception>
#include <tuple>

#include "common/lecteur_json.hpp"

namespace commandes {

namespace {

// -- matching -------------------------------------------------------------------------------
// One branch on the length, then whole-name comparisons a machine word at a time against
// words computed at compile time: nothing is allocated or built at run time.

template <class... C>
struct Liste {};

// In the order of the table (owners grouped); the index is the command's place.
using Toutes = Liste<
    cmd::default_raduveva_dir, cmd::mode_developpement, cmd::definir_libelle_verbe_ajouter_file, cmd::version_windows,
    cmd::ajuster_taille_min_fenetre, cmd::fichiers_demarrage, cmd::fichiers_ajouter_file_demarrage,
    cmd::verifier_fichiers_existants, cmd::charger_preferences, cmd::sauvegarder_preferences, cmd::charger_file_attente,
    cmd::sauvegarder_file_attente, cmd::version_locale_yt_dlp, cmd::version_locale_ffmpeg, cmd::mettre_a_jour_yt_dlp,
    cmd::fetch_info, cmd::raduveva_video, cmd::pause_raduveva, cmd::cancel_raduveva, cmd::taille_pour_qualite,
    cmd::debit_audio_pour_qualite_auto, cmd::fetch_playlist_info, cmd::raduveva_playlist, cmd::pauser_playlist,
    cmd::annuler_playlist, cmd::pauser_video_playlist, cmd::retirer_video_playlist, cmd::continuer_video_playlist,
    cmd::relancer_video_playlist_echouee, cmd::navigateur_afficher, cmd::navigateur_reafficher, cmd::navigateur_masquer,
    cmd::navigateur_masquer_sans_pause, cmd::navigateur_pauser_video, cmd::navigateur_precedent, cmd::navigateur_suivant,
    cmd::navigateur_recharger, cmd::navigateur_maj_couleurs, cmd::scanner_dossier_source,
    cmd::fichiers_media_depuis_chemins, cmd::emplacement_fichier, cmd::supprimer_fichier_disque, cmd::taille_fichier,
    cmd::modifier_metadonnees_audio, cmd::photo_artiste, cmd::remuxer_pour_lecture, cmd::detecter_sous_titres,
    cmd::capturer_image_video, cmd::dossier_captures, cmd::taille_cache_disque, cmd::vider_cache_disque,
    cmd::activer_widget, cmd::quitter_widget, cmd::duree_fichier, cmd::convertir_fichier, cmd::traiter_fichier_local,
    cmd::generer_miniature, cmd::sauvegarder_pochette_reelle, cmd::dimensions_image, cmd::traiter_image,
    cmd::detourer_image, cmd::convertir_image_svg, cmd::compresser_image, cmd::analyser_couleur_image,
    cmd::envoyer_signalement, cmd::telecharger_video_mobile_verifie>;

template <class... C>
constexpr std::array<std::string_view, sizeof...(C)> noms_de(Liste<C...>) {
  return {C::nom...};
}
constexpr auto NOMS = noms_de(Toutes{});
static_assert(NOMS.size() == NOMBRE_COMMANDES);

template <class... C>
constexpr std::size_t nombre_principal(Liste<C...>) {
  return ((C::fil == Fil::principal ? 1 : 0) + ...);
}
static_assert(nombre_principal(Toutes{}) == 13, "only the thirteen short commands run on the main thread");

constexpr std::size_t LONGUEUR_MIN = 10, LONGUEUR_MAX = 34;
constexpr std::size_t CANDIDATS_MAX = 8;

// The 8 bytes at p, as the processor loads them.
constexpr std::uint64_t mot_constant(std::string_view s, std::size_t o) {
  std::uint64_t m = 0;
  for (std::size_t k = 0; k < 8; ++k) {
    auto octet = static_cast<std::uint64_t>(static_cast<unsigned char>(s[o + k]));
    m |= std::endian::native == std::endian::little ? octet << (8 * k) : octet << (8 * (7 - k));
  }
  return m;
}

inline std::uint64_t mot(const char* p) {
  std::uint64_t m;
  std::memcpy(&m, p, 8);
  return m;
}

// Offsets of the compared words: names of up to 16 bytes as two overlapping words, longer
// ones as 16-byte blocks with an overlapping last block.
template <std::size_t L>
constexpr auto decalages() {
  if constexpr (L <= 16) {
    return std::array<std::size_t, 2>{0, L - 8};
  } else {
    constexpr std::size_t blocs = (L + 15) / 16;
    std::array<std::size_t, blocs * 2> d{};
    for (std::size_t b = 0; b < blocs; ++b) {
      std::size_t o = b + 1 == blocs ? L - 16 : b * 16;
      d[2 * b] = o;
      d[2 * b + 1] = o + 8;
    }
    return d;
  }
}

template <std::size_t L>
struct Candidats {
  std::size_t n = 0;
  std::array<int, CANDIDATS_MAX> indices{};
  std::array<decltype(decalages<L>()), CANDIDATS_MAX> mots{};
};

template <std::size_t L>
constexpr Candidats<L> candidats() {
  Candidats<L> c;
  constexpr auto d = decalages<L>();
  for (std::size_t i = 0; i < NOMS.size(); ++i) {
    if (NOMS[i].size() != L) continue;
    c.indices[c.n] = static_cast<int>(i);
    for (std::size_t k = 0; k < d.size(); ++k) c.mots[c.n][k] = mot_constant(NOMS[i], d[k]);
    ++c.n;
  }
  return c;
}

template <std::size_t L>
int chercher(const char* p) {
  static constexpr auto c = candidats<L>();
  static_assert(c.n > 0 && c.n <= CANDIDATS_MAX);
  constexpr auto d = decalages<L>();
  std::array<std::uint64_t, d.size()> lus;
  for (std::size_t k = 0; k < d.size(); ++k) lus[k] = mot(p + d[k]);
  for (std::size_t i = 0; i < c.n; ++i) {
    std::uint64_t diff = 0;
    for (std::size_t k = 0; k < d.size(); ++k) diff |= lus[k] ^ c.mots[i][k];
    if (diff == 0) return c.indices[i];
  }
  return -1;
}

constexpr bool longueur_connue(std::size_t l) {
  for (auto n : NOMS)
    if (n.size() == l) return true;
  return false;
}

// The switch below lists exactly the lengths of the names.
constexpr bool longueurs_du_switch() {
  constexpr std::array<std::size_t, 19> cas{10, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 26, 27, 29, 31, 32, 34};
  for (std::size_t l = 0; l <= LONGUEUR_MAX + 1; ++l)
    if (longueur_connue(l) != (std::find(cas.begin(), cas.end(), l) != cas.end())) return false;
  return true;
}
static_assert(longueurs_du_switch());

// -- reading the arguments ------------------------------------------------------------------

std::array<Verification, 2>& verifications() {
  static std::array<Verification, 2> v;
  return v;
}

template <class T>
struct est_optionnel : std::false_type {};
template <class T>
struct est_optionnel<std::optional<T>> : std::true_type {};

class Lecteur {
 public:
  Lecteur(std::string_view commande, const std::string& args, bool octets)
      : commande_(commande), args_(args), octets_(octets) {}

  // Reads the key into `sortie` by its kind; false with the error text on failure.
  template <class T>
  bool operator()(std::string_view cle, T& sortie) {
    const Json* v;
    if (!trouver(cle, v)) return false;
    if (!v) {
      if constexpr (est_optionnel<T>::value) {
        sortie.reset();
        return true;
      } else {
        return manquante(cle);
      }
    }
    std::string e;
    if (!lire_valeur(*v, sortie, e)) return invalide(cle, e);
    return true;
  }

  bool enregistrement(std::string_view cle, Enregistrement type, Json& sortie) {
    const Json* v;
    if (!trouver(cle, v)) return false;
    if (!v) return manquante(cle);
    if (auto e = verifier(*v, type)) return invalide(cle, *e);
    sortie = *v;
    return true;
  }

  bool enregistrements(std::string_view cle, Enregistrement type, std::vector<Json>& sortie) {
    const Json* v;
    if (!trouver(cle, v)) return false;
    if (!v) return manquante(cle);
    if (!v->is_array()) return invalide(cle, type_invalide(*v, "a sequence"));
    for (const auto& e : *v)
      if (auto m = verifier(e, type)) return invalide(cle, *m);
    sortie.assign(v->begin(), v->end());
    return true;
  }

  std::string& erreur() { return erreur_; }

 private:
  std::string_view commande_;
  const std::string& args_;
  bool octets_;
  bool analyse_ = false;
  Json valeur_;
  std::string erreur_analyse_;
  std::string erreur_;

  static std::optional<std::string> verifier(const Json& v, Enregistrement type) {
    const auto& f = verifications()[static_cast<std::size_t>(type)];
    if (f) return f(v);
    if (v.is_object() || v.is_array()) return std::nullopt;
    return type_invalide(v, type == Enregistrement::Preferences ? "struct Preferences" : "struct VideoATraiter");
  }

  // `v` is the value, or null when the key is missing (or the payload is no object).
  bool trouver(std::string_view cle, const Json*& v) {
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
    if (it != m.end() && it->first == cle) v = &it->second;
    return true;
  }

  bool manquante(std::string_view cle) {
    erreur_ = "command " + std::string(commande_) + " missing required key " + std::string(cle);
    return false;
  }

  bool invalide(std::string_view cle, const std::string& message) {
    erreur_ = "invalid args `" + std::string(cle) + "` for command `" + std::string(commande_) + "`: " + message;
    return false;
  }
};

// One reading function per argument record, keys in the order of the table.
bool lire(Lecteur&, SansArguments&) { return true; }
bool lire(Lecteur& l, cmd::definir_libelle_verbe_ajouter_file::Args& a) { return l("libelle", a.libelle); }
bool lire(Lecteur& l, cmd::ajuster_taille_min_fenetre::Args& a) {
  return l("largeurMin", a.largeurMin) && l("hauteurMin", a.hauteurMin);
}
bool lire(Lecteur& l, cmd::verifier_fichiers_existants::Args& a) { return l("chemins", a.chemins); }
bool lire(Lecteur& l, cmd::sauvegarder_preferences::Args& a) {
  return l.enregistrement("preferences", Enregistrement::Preferences, a.preferences);
}
bool lire(Lecteur& l, cmd::sauvegarder_file_attente::Args& a) { return l("contenu", a.contenu); }
bool lire(Lecteur& l, cmd::fetch_info::Args& a) { return l("url", a.url) && l("cookiesBrowser", a.cookiesBrowser); }
bool lire(Lecteur& l, cmd::raduveva_video::Args& a) {
  return l("id", a.id) && l("url", a.url) && l("quality", a.quality) && l("outDir", a.outDir) &&
         l("sponsorCategories", a.sponsorCategories) && l("embedChapters", a.embedChapters) &&
         l("cookiesBrowser", a.cookiesBrowser) && l("debut", a.debut) && l("fin", a.fin) &&
         l("tailleViseeMo", a.tailleViseeMo) && l("dureePourCalcul", a.dureePourCalcul) &&
         l("decoupePrecise", a.decoupePrecise) && l("doublePassage", a.doublePassage) &&
         l("splitChapters", a.splitChapters) && l("sousTitres", a.sousTitres) && l("titreForce", a.titreForce);
}
bool lire(Lecteur& l, cmd::pause_raduveva::Args& a) { return l("id", a.id); }
bool lire(Lecteur& l, cmd::cancel_raduveva::Args& a) { return l("id", a.id); }
bool lire(Lecteur& l, cmd::taille_pour_qualite::Args& a) {
  return l("url", a.url) && l("quality", a.quality) && l("cookiesBrowser", a.cookiesBrowser);
}
bool lire(Lecteur& l, cmd::debit_audio_pour_qualite_auto::Args& a) {
  return l("url", a.url) && l("cookiesBrowser", a.cookiesBrowser);
}
bool lire(Lecteur& l, cmd::fetch_playlist_info::Args& a) {
  return l("url", a.url) && l("cookiesBrowser", a.cookiesBrowser);
}
bool lire(Lecteur& l, cmd::raduveva_playlist::Args& a) {
  return l.enregistrements("videos", Enregistrement::VideoATraiter, a.videos) && l("quality", a.quality) &&
         l("outDir", a.outDir) && l("sponsorCategories", a.sponsorCategories) &&
         l("embedChapters", a.embedChapters) && l("cookiesBrowser", a.cookiesBrowser) &&
         l("splitChapters", a.splitChapters) && l("simultanees", a.simultanees) &&
         l("numeroteFichiers", a.numeroteFichiers);
}
bool lire(Lecteur& l, cmd::pauser_video_playlist::Args& a) { return l("url", a.url); }
bool lire(Lecteur& l, cmd::retirer_video_playlist::Args& a) { return l("url", a.url); }
bool lire(Lecteur& l, cmd::continuer_video_playlist::Args& a) { return l("url", a.url); }
bool lire(Lecteur& l, cmd::relancer_video_playlist_echouee::Args& a) { return l("url", a.url); }
bool lire(Lecteur& l, cmd::navigateur_afficher::Args& a) {
  return l("url", a.url) && l("x", a.x) && l("y", a.y) && l("largeur", a.largeur) && l("hauteur", a.hauteur);
}
bool lire(Lecteur& l, cmd::navigateur_reafficher::Args& a) {
  return l("x", a.x) && l("y", a.y) && l("largeur", a.largeur) && l("hauteur", a.hauteur);
}
bool lire(Lecteur& l, cmd::navigateur_maj_couleurs::Args& a) { return l("accent", a.accent) && l("texte", a.texte); }
bool lire(Lecteur& l, cmd::scanner_dossier_source::Args& a) { return l("dossier", a.dossier); }
bool lire(Lecteur& l, cmd::fichiers_media_depuis_chemins::Args& a) { return l("chemins", a.chemins); }
bool lire(Lecteur& l, cmd::emplacement_fichier::Args& a) { return l("chemin", a.chemin); }
bool lire(Lecteur& l, cmd::supprimer_fichier_disque::Args& a) { return l("chemin", a.chemin); }
bool lire(Lecteur& l, cmd::taille_fichier::Args& a) { return l("chemin", a.chemin); }
bool lire(Lecteur& l, cmd::modifier_metadonnees_audio::Args& a) {
  return l("chemin", a.chemin) && l("titre", a.titre) && l("artiste", a.artiste) && l("album", a.album) &&
         l("genre", a.genre) && l("nouvellePochetteChemin", a.nouvellePochetteChemin) &&
         l("supprimerPochette", a.supprimerPochette) && l("dossierSource", a.dossierSource);
}
bool lire(Lecteur& l, cmd::photo_artiste::Args& a) { return l("nomArtiste", a.nomArtiste); }
bool lire(Lecteur& l, cmd::remuxer_pour_lecture::Args& a) { return l("chemin", a.chemin); }
bool lire(Lecteur& l, cmd::detecter_sous_titres::Args& a) { return l("cheminVideo", a.cheminVideo); }
bool lire(Lecteur& l, cmd::capturer_image_video::Args& a) {
  return l("chemin", a.chemin) && l("positionSecondes", a.positionSecondes) && l("cheminSortie", a.cheminSortie);
}
bool lire(Lecteur& l, cmd::duree_fichier::Args& a) { return l("chemin", a.chemin); }
bool lire(Lecteur& l, cmd::convertir_fichier::Args& a) {
  return l("id", a.id) && l("cheminSource", a.cheminSource) && l("formatCible", a.formatCible);
}
bool lire(Lecteur& l, cmd::traiter_fichier_local::Args& a) {
  return l("id", a.id) && l("cheminSource", a.cheminSource) && l("debut", a.debut) && l("fin", a.fin) &&
         l("tailleViseeMo", a.tailleViseeMo) && l("dureeTotale", a.dureeTotale) &&
         l("decoupePrecise", a.decoupePrecise) && l("doublePassage", a.doublePassage);
}
bool lire(Lecteur& l, cmd::generer_miniature::Args& a) {
  return l("chemin", a.chemin) && l("typeMedia", a.typeMedia) && l("grande", a.grande) &&
         l("tresGrande", a.tresGrande);
}
bool lire(Lecteur& l, cmd::sauvegarder_pochette_reelle::Args& a) {
  return l("chemin", a.chemin) && l("urlPochette", a.urlPochette);
}
bool lire(Lecteur& l, cmd::dimensions_image::Args& a) { return l("chemin", a.chemin); }
bool lire(Lecteur& l, cmd::traiter_image::Args& a) {
  return l("cheminSource", a.cheminSource) && l("formatCible", a.formatCible) && l("largeur", a.largeur) &&
         l("hauteur", a.hauteur) && l("x", a.x) && l("y", a.y);
}
bool lire(Lecteur& l, cmd::detourer_image::Args& a) {
  return l("cheminSource", a.cheminSource) && l("couleurHex", a.couleurHex) && l("tolerance", a.tolerance);
}
bool lire(Lecteur& l, cmd::convertir_image_svg::Args& a) { return l("cheminSource", a.cheminSource); }
bool lire(Lecteur& l, cmd::compresser_image::Args& a) {
  return l("cheminSource", a.cheminSource) && l("tailleViseeMo", a.tailleViseeMo);
}
bool lire(Lecteur& l, cmd::analyser_couleur_image::Args& a) { return l("chemin", a.chemin); }
bool lire(Lecteur& l, cmd::envoyer_signalement::Args& a) {
  return l("typeSignalement", a.typeSignalement) && l("email", a.email) && l("message", a.message);
}
bool lire(Lecteur& l, cmd::telecharger_video_mobile_verifie::Args& a) {
  return l("url", a.url) && l("qualite", a.qualite);
}

// -- running --------------------------------------------------------------------------------

struct Demande {
  std::string args;
  bool octets;
  Contexte contexte;
  Repondre repondre;
};

void repondre(const Repondre& r, Resultat<Json> resultat) {
  if (resultat) r(ecrire_json(*resultat));
  else r(erreur(resultat.erreur()));
}

template <class C>
void executer_principal(Demande d) {
  typename C::Args args{};
  Lecteur l(C::nom, d.args, d.octets);
  if (!lire(l, args)) return d.repondre(erreur(std::move(l.erreur())));
  const auto& f = corps<C>();
  if (!f) return d.repondre(erreur(texte_non_disponible(C::nom)));
  try {
    repondre(d.repondre, f(std::move(args), d.contexte));
  } catch (const std::exception& e) {
    d.repondre(erreur(e.what()));
  }
}

template <class C>
asio::awaitable<void> executer_tache(Demande d) {
  typename C::Args args{};
  Lecteur l(C::nom, d.args, d.octets);
  if (!lire(l, args)) {
    d.repondre(erreur(std::move(l.erreur())));
    co_return;
  }
  const auto& f = corps<C>();
  if (!f) {
    d.repondre(erreur(texte_non_disponible(C::nom)));
    co_return;
  }
  std::optional<Resultat<Json>> r;
  std::string echec;
  try {
    r.emplace(co_await f(std::move(args), d.contexte));
  } catch (const std::exception& e) {
    echec = e.what();
  }
  if (r) repondre(d.repondre, std::move(*r));
  else d.repondre(erreur(std::move(echec)));
}

template <class C>
void executer(Demande d) {
  if constexpr (C::fil == Fil::principal) {
    executer_principal<C>(std::move(d));
  } else {
    // Nothing keeps a handle on the task and nothing cancels it; the reply ends it.
    lancer_tache([d = std::move(d)]() mutable { return executer_tache<C>(std::move(d)); });
  }
}

template <class... C>
constexpr std::array<void (*)(Demande), sizeof...(C)> executeurs_de(Liste<C...>) {
  return {&executer<C>...};
}
constexpr auto EXECUTEURS = executeurs_de(Toutes{});

}  // namespace

int indice_commande(std::string_view nom) {
  const char* p = nom.data();
  switch (nom.size()) {
    case 10: return chercher<10>(p);
    case 13: return chercher<13>(p);
    case 14: return chercher<14>(p);
    case 15: return chercher<15>(p);
    case 16: return chercher<16>(p);
    case 17: return chercher<17>(p);
    case 18: return chercher<18>(p);
    case 19: return chercher<19>(p);
    case 20: return chercher<20>(p);
    case 21: return chercher<21>(p);
    case 22: return chercher<22>(p);
    case 23: return chercher<23>(p);
    case 24: return chercher<24>(p);
    case 26: return chercher<26>(p);
    case 27: return chercher<27>(p);
    case 29: return chercher<29>(p);
    case 31: return chercher<31>(p);
    case 32: return chercher<32>(p);
    case 34: return chercher<34>(p);
    default: return -1;
  }
}

std::string texte_non_disponible(std::string_view commande) {
  return "Fonction non disponible pour le moment : " + std::string(commande);
}

void definir_verification(Enregistrement type, Verification verification) {
  verifications()[static_cast<std::size_t>(type)] = std::move(verification);
}

bool distribuer(std::string_view nom, std::string args, bool octets, Contexte contexte, Repondre repondre) {
  int i = indice_commande(nom);
  if (i < 0) return false;
  EXECUTEURS[static_cast<std::size_t>(i)](Demande{std::move(args), octets, std::move(contexte), std::move(repondre)});
  return true;
}

bool table_commandes(cadre::Appel& appel) {
  if (indice_commande(appel.commande) < 0) return false;
  Contexte contexte{cadre::Application::courante(), appel.fenetre, appel.url_page};
  return distribuer(appel.commande, std::move(appel.args), appel.octets, std::move(contexte),
                    [reponse = appel.reponse](Resultat<std::string> r) {
                      if (r) reponse.ok(std::move(*r));
                      else reponse.erreur(r.erreur());
                    });
}

}  // namespace commandes
