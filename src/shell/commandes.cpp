/*
 * Finds the command a page call names and runs its body, either at once on the calling thread or
 * as a task. One compile-time list gives the names, the words they are compared by and the
 * functions that run them, so a single index ties the three together. A call passes from
 * table_commandes through distribuer to executer, which reads the arguments, runs the body and
 * sends the answer. Static assertions stop the build when the list no longer fits the command
 * count, the main-thread count or the switch on name lengths.
 */
#include "shell/commandes.hpp"

#include <cadre/application.hpp>

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <exception>
#include <tuple>

#include "browser/commandes_navigateur.hpp"
#include "downloads/commandes_telechargements.hpp"
#include "library/commandes_bibliotheque.hpp"
#include "library/commandes_tags.hpp"
#include "moteur-mobile/moteur_mobile.hpp"
#include "player/commandes_lecteur.hpp"
#include "player/widget.hpp"
#include "playlists/commandes_playlists.hpp"
#include "services/commandes_services.hpp"
#include "shell/attentes.hpp"
#include "shell/fichiers_demarrage.hpp"
#include "shell/systeme.hpp"
#include "state/commandes_etat.hpp"
#include "themes/commandes_themes.hpp"
#include "toolbox/commandes_conversion.hpp"
#include "toolbox/commandes_images.hpp"
#include "tools/commandes_outils.hpp"
#include "toolbox/commandes_miniatures.hpp"
#include "common/texte.hpp"

namespace commandes {

namespace {

// -- matching -------------------------------------------------------------------------------
// One branch on the length, then whole-name comparisons a machine word at a time against
// words computed at compile time: nothing is allocated or built at run time.

template <class... C>
struct Liste {};

// Every command, in the order of the table (its index is the command's place), grouped by
// owner. A command's name, thread and argument record are its owner's (common/commande.hpp).
using Toutes = Liste<
    // shell: system and main window (shell/systeme.hpp)
    cmd::default_raduveva_dir, cmd::mode_developpement, cmd::definir_libelle_verbe_ajouter_file, cmd::version_windows,
    cmd::ajuster_taille_min_fenetre,
    // shell: start-up files (shell/fichiers_demarrage.hpp)
    cmd::fichiers_demarrage, cmd::fichiers_ajouter_file_demarrage, cmd::verifier_fichiers_existants,
    // state (state/commandes_etat.hpp)
    cmd::charger_preferences, cmd::sauvegarder_preferences, cmd::charger_file_attente, cmd::sauvegarder_file_attente,
    // tools (tools/commandes_outils.hpp)
    cmd::version_locale_yt_dlp, cmd::version_locale_ffmpeg, cmd::mettre_a_jour_yt_dlp,
    // downloads (downloads/commandes_telechargements.hpp)
    cmd::fetch_info, cmd::raduveva_video, cmd::pause_raduveva, cmd::cancel_raduveva, cmd::taille_pour_qualite,
    cmd::debit_audio_pour_qualite_auto,
    // playlists (playlists/commandes_playlists.hpp)
    cmd::fetch_playlist_info, cmd::raduveva_playlist, cmd::pauser_playlist, cmd::annuler_playlist,
    cmd::pauser_video_playlist, cmd::retirer_video_playlist, cmd::continuer_video_playlist,
    cmd::relancer_video_playlist_echouee,
    // browser (browser/commandes_navigateur.hpp)
    cmd::navigateur_afficher, cmd::navigateur_reafficher, cmd::navigateur_masquer, cmd::navigateur_masquer_sans_pause,
    cmd::navigateur_pauser_video, cmd::navigateur_precedent, cmd::navigateur_suivant, cmd::navigateur_recharger,
    cmd::navigateur_maj_couleurs,
    // library (library/commandes_bibliotheque.hpp, library/commandes_tags.hpp)
    cmd::scanner_dossier_source, cmd::fichiers_media_depuis_chemins, cmd::emplacement_fichier,
    cmd::supprimer_fichier_disque, cmd::taille_fichier, cmd::modifier_metadonnees_audio, cmd::photo_artiste,
    // player (player/commandes_lecteur.hpp, player/widget.hpp)
    cmd::remuxer_pour_lecture, cmd::detecter_sous_titres, cmd::capturer_image_video, cmd::dossier_captures,
    cmd::taille_cache_disque, cmd::vider_cache_disque, cmd::activer_widget, cmd::quitter_widget,
    // toolbox (toolbox/commandes_conversion.hpp, commandes_miniatures.hpp, commandes_images.hpp)
    cmd::duree_fichier, cmd::convertir_fichier, cmd::traiter_fichier_local, cmd::generer_miniature,
    cmd::sauvegarder_pochette_reelle, cmd::dimensions_image, cmd::traiter_image, cmd::detourer_image,
    cmd::convertir_image_svg, cmd::compresser_image,
    // themes (themes/commandes_themes.hpp)
    cmd::analyser_couleur_image,
    // maker services (services/commandes_services.hpp)
    cmd::envoyer_signalement,
    // moteur-mobile (moteur-mobile/moteur_mobile.hpp)
    cmd::telecharger_video_mobile_verifie>;

template <class... C>
constexpr std::array<std::string_view, sizeof...(C)> noms_de(Liste<C...>) {
  return {C::nom...};
}
constexpr auto NOMS = noms_de(Toutes{});
// A command declared but left out of the list, or listed without being counted, stops the build
// here.
static_assert(NOMS.size() == NOMBRE_COMMANDES);

template <class... C>
constexpr std::size_t nombre_principal(Liste<C...>) {
  // Adds 1 for each main-thread command. The fold has no starting value, so the list must not be
  // empty.
  return ((C::fil == Fil::principal ? 1 : 0) + ...);
}
static_assert(nombre_principal(Toutes{}) == 9, "only the nine short commands run on the main thread");

constexpr std::size_t LONGUEUR_MIN = 10, LONGUEUR_MAX = 34;
// The most names that may share one length; a ninth stops the build, as the arrays of Candidats
// would be overrun during constant evaluation.
constexpr std::size_t CANDIDATS_MAX = 8;

// The 8 bytes at p, as the processor loads them.
constexpr std::uint64_t mot_constant(std::string_view s, std::size_t o) {
  std::uint64_t m = 0;
  for (std::size_t k = 0; k < 8; ++k) {
    // The step through unsigned char keeps a byte of 0x80 or more from spreading its sign over the
    // upper bits.
    auto octet = static_cast<std::uint64_t>(static_cast<unsigned char>(s[o + k]));
    // The byte order must give what mot loads at run time, or no name would ever match. On a
    // little-endian machine the first character lands in the lowest 8 bits.
    m |= std::endian::native == std::endian::little ? octet << (8 * k) : octet << (8 * (7 - k));
  }
  return m;
}

inline std::uint64_t mot(const char* p) {
  std::uint64_t m;
  // A copy and not a pointer cast, since p may have any alignment. Eight bytes must be readable
  // from p.
  std::memcpy(&m, p, 8);
  return m;
}

// Offsets of the compared words: names of up to 16 bytes as two overlapping words, longer
// ones as 16-byte blocks with an overlapping last block.
template <std::size_t L>
constexpr auto decalages() {
  if constexpr (L <= 16) {
    // For 10 characters the words start at 0 and 2, so bytes 2 to 7 are compared twice and none is
    // read past the end. The length must be at least 8, or L - 8 would wrap around.
    return std::array<std::size_t, 2>{0, L - 8};
  } else {
    // For 34 characters there are 3 blocks, at 0, 16 and 18, so the words start at 0, 8, 16, 24,
    // 18 and 26. The last one ends exactly at byte 34.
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
  // Only the first n places of both arrays are filled; indices[i] is the table place of the name
  // whose words are in mots[i].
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

// Compares the L bytes at p with the names of that length and gives the table index, or -1. The
// caller must have checked the length, since L bytes are read whatever p holds.
template <std::size_t L>
int chercher(const char* p) {
  static constexpr auto c = candidats<L>();
  // A case of the switch whose length no name has any more stops the build here.
  static_assert(c.n > 0 && c.n <= CANDIDATS_MAX);
  constexpr auto d = decalages<L>();
  std::array<std::uint64_t, d.size()> lus;
  // The words of the searched name are loaded once, then compared with every candidate.
  for (std::size_t k = 0; k < d.size(); ++k) lus[k] = mot(p + d[k]);
  for (std::size_t i = 0; i < c.n; ++i) {
    std::uint64_t diff = 0;
    // The differences are gathered without a branch per word. The words cover the whole name, so a
    // zero is an exact match and not a mere likeness.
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
  // A hand-kept copy of the cases in indice_commande: a new length goes in both places. The loop
  // fails on a name without a case as well as on a case without a name. It ends at LONGUEUR_MAX +
  // 1, so a longer name needs that constant raised too.
  constexpr std::array<std::size_t, 19> cas{10, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 26, 27, 29, 31, 32, 34};
  for (std::size_t l = 0; l <= LONGUEUR_MAX + 1; ++l)
    if (longueur_connue(l) != (std::find(cas.begin(), cas.end(), l) != cas.end())) return false;
  return true;
}
static_assert(longueurs_du_switch());

// -- running --------------------------------------------------------------------------------

struct Demande {
  // Held by value, because a task can still need all of it after the page's call has returned.
  std::string args;
  bool octets;
  Contexte contexte;
  Repondre repondre;
};

// A text with few characters beyond ASCII (one in 16 at most) crosses best escaped, at one
// byte per character; one mostly in another script (an Arabic library's titles) would grow
// several times over as escapes, and goes as it is.
bool peu_hors_ascii(std::string_view texte) {
  std::size_t n = 0;
  // Counts lead bytes, one per character beyond ASCII; the continuation bytes, 0x80 to 0xBF, are
  // left out. In a text of 160 bytes, 10 such characters pass and 11 do not.
  for (const char c : texte) n += static_cast<unsigned char>(c) >= 0xC0;
  return n * 16 <= texte.size();
}

void repondre(const Repondre& r, Resultat<Json> resultat) {
  if (!resultat) return r(erreur(resultat.erreur()));
  std::string texte = ecrire_json(*resultat);
  // Both forms parse to the same value, so the choice changes only the size sent.
  r(peu_hors_ascii(texte) ? json_ascii(std::move(texte)) : std::move(texte));
}

template <class C>
void executer_principal(Demande d) {
  typename C::Args args{};
  LectureArguments l(C::nom, d.args, d.octets);
  // Arguments are read before the body is looked up, so a malformed call gets the reading error
  // even when the command has no body yet.
  if (!lire_arguments<C>(l, args)) return d.repondre(erreur(std::move(l.erreur())));
  const auto& f = corps<C>();
  if (!f) return d.repondre(erreur(texte_non_disponible(C::nom)));
  try {
    repondre(d.repondre, f(std::move(args), d.contexte));
  } catch (const std::exception& e) {
    d.repondre(erreur(e.what()));
  }
}

// The request is a parameter by value, so it stays in the coroutine's frame while the body is
// suspended; its context and reply function are needed until the end.
template <class C>
asio::awaitable<void> executer_tache(Demande d) {
  typename C::Args args{};
  LectureArguments l(C::nom, d.args, d.octets);
  if (!lire_arguments<C>(l, args)) {
    d.repondre(erreur(std::move(l.erreur())));
    co_return;
  }
  const auto& f = corps<C>();
  if (!f) {
    d.repondre(erreur(texte_non_disponible(C::nom)));
    co_return;
  }
  // After the try, either `r` holds the body's result or it is empty because the body threw.
  // Testing `r` and not the text still sends an error when the exception's message is empty.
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

// The branch is settled at compile time for each command. A main-thread command has answered by
// the time this returns and holds up its caller until then; a task may answer later.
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
// Built from the same list as NOMS, so place i in both is the same command; indice_commande's
// result can index it directly.
constexpr auto EXECUTEURS = executeurs_de(Toutes{});

}  // namespace

std::string json_ascii(std::string texte) {
  std::size_t i = 0;
  while (i < texte.size() && static_cast<unsigned char>(texte[i]) < 0x80) ++i;
  // Plain ASCII text goes back as it came, without a second buffer.
  if (i == texte.size()) return texte;
  std::string r;
  r.reserve(texte.size() + texte.size() / 8);
  r.append(texte, 0, i);
  static constexpr char HEX[] = "0123456789abcdef";
  auto unite = [&r](std::uint32_t u) {
    r += "\\u";
    for (int decalage = 12; decalage >= 0; decalage -= 4) r.push_back(HEX[(u >> decalage) & 0xF]);
  };
  while (i < texte.size()) {
    const auto c = static_cast<unsigned char>(texte[i]);
    if (c < 0x80) {
      r.push_back(static_cast<char>(c));
      ++i;
      continue;
    }
    // The writer's text is sound UTF-8: a lead byte says its sequence's length.
    const std::size_t n = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : 2;
    // The mask drops the length bits of the lead byte. For the bytes C3 A9, 3 is kept, then (3 <<
    // 6) | 0x29 gives 0xE9.
    std::uint32_t point = c & (n == 4 ? 0x07 : n == 3 ? 0x0F : 0x1F);
    for (std::size_t k = 1; k < n && i + k < texte.size(); ++k) point = (point << 6) | (static_cast<unsigned char>(texte[i + k]) & 0x3F);
    i += n;
    if (point >= 0x10000) {
      point -= 0x10000;
      unite(0xD800 + (point >> 10));
      unite(0xDC00 + (point & 0x3FF));
    } else {
      unite(point);
    }
  }
  return r;
}

int indice_commande(std::string_view nom) {
  const char* p = nom.data();
  // The length picks the instance that reads exactly that many bytes, so the name needs no
  // terminating zero and is never read past its end. Any other length is unknown without a single
  // comparison.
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

// A false answer means the reply function was not called and will not be, so the caller has to
// answer the page itself.
bool distribuer(std::string_view nom, std::string args, bool octets, Contexte contexte, Repondre repondre) {
  int i = indice_commande(nom);
  if (i < 0) return false;
  EXECUTEURS[static_cast<std::size_t>(i)](Demande{std::move(args), octets, std::move(contexte), std::move(repondre)});
  return true;
}

std::string texte_commande_inconnue(std::string_view nom) {
  return "Command " + std::string(debut_cite(nom)) + fin_citation(nom) + " not found";
}

bool table_commandes(cadre::Appel& appel) {
  // Tested before anything is moved out of the call, so that its reply can still be used for the
  // error. True is returned here as well, since the call has been answered.
  if (indice_commande(appel.commande) < 0) {
    appel.reponse.erreur(texte_commande_inconnue(appel.commande));
    return true;
  }
  // The call is the table's from here: its texts are moved, not copied.
  Contexte contexte{cadre::Application::courante(), std::move(appel.fenetre), std::move(appel.url_page)};
  // The name was found above, so this second lookup succeeds too. The reply moves into the
  // function object, which lets a task answer after this call has returned.
  return distribuer(appel.commande, std::move(appel.args), appel.octets, std::move(contexte),
                    [reponse = std::move(appel.reponse)](Resultat<std::string> r) {
                      if (r) reponse.ok(std::move(*r));
                      else reponse.erreur(r.erreur());
                    });
}

}  // namespace commandes
