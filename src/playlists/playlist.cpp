#include "playlists/playlist.hpp"

#include <boost/asio/steady_timer.hpp>
#include <boost/asio/use_future.hpp>

#include <future>
#include <mutex>
#include <string_view>
#include <unordered_set>

#include "common/evenements.hpp"
#include "common/lecteur_json.hpp"
#include "common/taches.hpp"
#include "downloads/telechargement.hpp"
#include "tools/chemins.hpp"
#include "tools/environnement.hpp"
#include "tools/etat_raduveva.hpp"
#include "tools/processus.hpp"
#include "tools/sondes.hpp"
#include "tools/sortie.hpp"
#include "common/texte.hpp"

#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

namespace fs = std::filesystem;

namespace {

Verrouille<AttenteEssais> attente_essais;

std::chrono::milliseconds attente_pour(std::uint32_t k) {
  return attente_essais.avec([k](AttenteEssais& a) { return a ? a(k) : delai_apres_essai(k); });
}

asio::awaitable<void> dormir(std::chrono::milliseconds duree) {
  if (duree.count() <= 0) co_return;
  asio::steady_timer minuterie(co_await asio::this_coro::executor, duree);
  co_await minuterie.async_wait(asio::use_awaitable);
}

const char* const PAS_DE_PLAYLIST = "Aucune playlist en cours.";

// "3 - " before every file name of video 3 when the run numbers its files.
std::string prefixe_numerotation(const VideoATraiter& v, const ReglagesPlaylist& r) {
  return r.numerote_fichiers ? std::to_string(v.index) + " - " : "";
}

void emettre_progres(const Json& charge) { emettre_sans_echec("playlist-progres", charge); }

// Takes the first entry whose video has the link; its process group is killed in the same
// hold, while the routine cannot have reaped it (it forgets its entry under this lock first).
std::optional<VideoEnCours> prendre_en_cours(PlaylistState& etat, const std::string& url) {
  return etat.playlist.avec([&](PlaylistEnCours& p) -> std::optional<VideoEnCours> {
    auto& l = p.en_telechargement;
    for (auto it = l.begin(); it != l.end(); ++it)
      if (it->video.url == url) {
        VideoEnCours e = std::move(*it);
        l.erase(it);
        if (e.pid) tuer_groupe(*e.pid);
        return e;
      }
    return std::nullopt;
  });
}

std::optional<VideoATraiter> prendre_dans(std::vector<VideoATraiter>& l, const std::string& url) {
  for (auto it = l.begin(); it != l.end(); ++it)
    if (it->url == url) {
      VideoATraiter v = std::move(*it);
      l.erase(it);
      return v;
    }
  return std::nullopt;
}

// The entries of the run's own playlist, in their order; another playlist's videos retried
// on their own stay.
std::vector<VideoEnCours> prendre_du_run(PlaylistEnCours& p) {
  std::vector<VideoEnCours> pris, autres;
  for (auto& e : p.en_telechargement) (e.playlist == p.playlist ? pris : autres).push_back(std::move(e));
  p.en_telechargement = std::move(autres);
  return pris;
}

// `toute_la_playlist`: every video of the run is being cancelled, so partial files that
// name no video (numbering off) may go too.
asio::awaitable<std::uint64_t> nettoyer_video(ReglagesPlaylist r, VideoATraiter video, bool toute_la_playlist) {
  const fs::path dossier(r.dossier);
  std::uint64_t n = supprimer_parts_playlist(dossier, video, r, toute_la_playlist);
  const std::string prefixe = prefixe_numerotation(video, r);
  for (const auto& tag : video.tags)
    if (co_await supprimer_fichier_casse(dossier, prefixe, tag, false)) ++n;
  co_return n;
}

// After a pause's kill: the empty work files of the killed videos serve no resume (a merge
// killed before its first byte), as for a single download. The tree lets go of them first.
asio::awaitable<void> retirer_travail_vide_des(const fs::path& dossier, const std::vector<VideoEnCours>& arretees) {
  if (std::none_of(arretees.begin(), arretees.end(), [](const VideoEnCours& e) { return e.pid.has_value(); })) co_return;
  co_await dormir(std::chrono::milliseconds(300));
  for (const auto& e : arretees)
    if (e.pid)
      for (const auto& tag : e.video.tags) (void)retirer_travail_vide(dossier, tag);
}

bool finit_par_part(std::string_view nom) { return nom.ends_with(".part"); }

// What follows a video's tag in the name of a file of an unfinished download: a partial
// file, a stream before its merge (".f137.mp4", ".fhls-480.mp4") or the merge in progress
// (".temp.mp4"). A finished file has its extension alone, a chapter file its number.
bool reste_inacheve(std::string_view reste) {
  if (finit_par_part(reste)) return true;
  if (!reste.starts_with('.')) return false;
  reste.remove_prefix(1);
  const auto point = reste.find('.');
  if (point == std::string_view::npos || reste.find('.', point + 1) != std::string_view::npos) return false;
  return reste.starts_with("temp.") || (reste.starts_with('f') && point > 1);
}

// A video started on its own (continued from its pause, or a failure retried): the routine
// lists a new failure itself.
void lancer_video_seule(PlaylistState& etat, VideoEnCours prise, std::uint32_t essais) {
  lancer_tache([&etat, prise = std::move(prise), essais]() mutable -> asio::awaitable<void> {
    ReglagesPlaylist r = prise.reglages;
    (void)co_await telecharger_video_playlist(etat, std::move(prise), std::move(r), essais, true);
  });
}

asio::awaitable<void> travailleur_playlist(PlaylistState& etat, ReglagesPlaylist r) {
  for (;;) {
    std::optional<VideoEnCours> prise;
    etat.playlist.avec([&](PlaylistEnCours& p) {
      if (p.etat != 0 || p.a_traiter.empty()) return;
      prise = inscrire_en_cours(p, std::move(p.a_traiter.front()), r);
      p.a_traiter.pop_front();
    });
    if (!prise) co_return;
    (void)co_await telecharger_video_playlist(etat, std::move(*prise), r, 3);
  }
}

const Json* cle(const Json& j, const char* nom) {
  if (!j.is_object()) return nullptr;
  auto it = j.find(nom);
  return it == j.end() ? nullptr : &*it;
}

std::optional<std::string> texte(const Json& j, const char* nom) {
  const Json* v = cle(j, nom);
  if (v && v->is_string()) return v->get<std::string>();
  return std::nullopt;
}

Json texte_ou_nul(const std::optional<std::string>& t) { return t ? Json(*t) : Json(nullptr); }

}  // namespace

std::string tag_video_playlist(std::string_view etiquette, std::uint64_t numero) {
  return "[playlist-" + std::string(etiquette) + "-" + std::to_string(numero) + "]";
}

namespace {
// Whether `tag` is "[playlist-{etiquette}-{number}]" for this very label: one label may
// begin another ("720p" and "720p-chapitres").
bool tag_de_l_etiquette(std::string_view tag, std::string_view etiquette) {
  const std::string debut = "[playlist-" + std::string(etiquette) + "-";
  if (!tag.starts_with(debut) || !tag.ends_with(']') || tag.size() < debut.size() + 2) return false;
  const std::string_view numero = tag.substr(debut.size(), tag.size() - debut.size() - 1);
  return std::all_of(numero.begin(), numero.end(), [](char c) { return c >= '0' && c <= '9'; });
}
}  // namespace

std::vector<std::string> arguments_video_playlist(const VideoATraiter& v, const ReglagesPlaylist& r,
                                                  const CheminsOutils& outils, std::string_view tag,
                                                  std::optional<std::string_view> impression) {
  const std::string qualite = v.quality.value_or(r.qualite);
  const bool decoupe = v.splitChapters.value_or(r.decoupe_chapitres);
  const std::string prefixe = prefixe_numerotation(v, r);
  // The folder is outside text: a "%" in it would open a template field. The tag is ours.
  const std::string base = doubler_pourcent(r.dossier) + "/" + prefixe +
                           modele_titre(octets_titre(prefixe.size() + 1 + tag.size())) + " " + std::string(tag);
  auto ajouter = [](std::vector<std::string>& a, const std::vector<std::string>& b) { a.insert(a.end(), b.begin(), b.end()); };
  std::vector<std::string> a = format_selector(qualite);
  ajouter(a, {"--no-playlist", "--concurrent-fragments", "4", "--no-cache-dir"});
  ajouter(a, arguments_sponsorblock(r.categories));
  if (r.chapitres) a.emplace_back("--embed-chapters");
  if (decoupe) ajouter(a, {"--split-chapters", "-o", modele_chapitres(r.dossier, prefixe, std::nullopt, tag)});
  if (qualite.starts_with("audio")) a.emplace_back("--embed-thumbnail");
  a.emplace_back("--embed-metadata");
  ajouter(a, arguments_titre_nom());
  ajouter(a, arguments_cookies(r.cookies));
  ajouter(a, outils.deno);
  ajouter(a, arguments_extracteur());
  ajouter(a, {"--ffmpeg-location", outils.ffmpeg, "-o", base + ".%(ext)s"});
  if (impression) ajouter(a, {"--print-to-file", "after_move:filepath", std::string(*impression)});
  ajouter(a, {"--no-quiet", "--newline"});
  ajouter_lien(a, v.url);
  return a;
}

Json progres_playlist(const std::string& url, std::optional<double> pourcentage, bool en_cours,
                      const std::optional<std::string>& chemin, std::optional<double> vitesse, bool echec,
                      const std::optional<std::string>& qualite) {
  Json j = Json::object();
  j["url"] = url;
  j["pourcentage"] = pourcentage ? Json(*pourcentage) : Json(nullptr);
  j["en_cours"] = en_cours;
  j["chemin"] = texte_ou_nul(chemin);
  j["vitesse_mo_s"] = vitesse ? Json(*vitesse) : Json(nullptr);
  j["echec"] = echec;
  j["qualite_reelle"] = texte_ou_nul(qualite);
  return j;
}

std::chrono::milliseconds delai_apres_essai(std::uint32_t k) {
  auto depuis = std::chrono::system_clock::now().time_since_epoch();
  auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(depuis).count();
  return std::chrono::milliseconds(std::int64_t{k} * 2000 + (ms > 0 ? ms % 1000 : 0));
}

void definir_attente_essais(AttenteEssais attente) {
  attente_essais.avec([&](AttenteEssais& a) { a = std::move(attente); });
}

bool est_partiel_playlist(std::string_view nom, std::string_view prefixe, std::string_view etiquette) {
  if (!nom.starts_with(prefixe) || !(nom.ends_with(".part") || nom.ends_with(".ytdl"))) return false;
  const std::string debut = "[playlist-" + std::string(etiquette) + "-";
  for (auto p = nom.find(debut, prefixe.size()); p != std::string_view::npos; p = nom.find(debut, p + 1)) {
    std::size_t i = p + debut.size(), chiffres = i;
    while (chiffres < nom.size() && nom[chiffres] >= '0' && nom[chiffres] <= '9') ++chiffres;
    if (chiffres > i && chiffres < nom.size() && nom[chiffres] == ']') return true;
  }
  return false;
}

std::uint64_t supprimer_parts_playlist(const fs::path& dossier, const VideoATraiter& video, const ReglagesPlaylist& r,
                                       bool toute_la_playlist, std::optional<std::string_view> garde) {
  const std::string etiquette = etiquette_qualite(video.quality.value_or(r.qualite), r.categories, r.chapitres);
  const std::string prefixe = prefixe_numerotation(video, r);
  const bool par_motif = r.numerote_fichiers || toute_la_playlist;
  std::uint64_t n = 0;
  std::error_code ec;
  for (fs::directory_iterator it(dossier, ec), fin; !ec && it != fin; it.increment(ec)) {
    std::string nom = texte_chemin(it->path().filename());
    // The numbers restart at each start: a tag of this run may be on another video's old file.
    if (!nom.starts_with(prefixe) || (garde && nom.find(*garde) != std::string::npos)) continue;
    bool sienne = std::any_of(video.tags.begin(), video.tags.end(), [&](const std::string& tag) {
      const auto p = nom.find(tag);
      return p != std::string::npos && reste_inacheve(std::string_view(nom).substr(p + tag.size()));
    });
    if (!sienne && !finit_par_part(nom) && !nom.ends_with(".ytdl")) continue;
    // Files of earlier starts: plain files only, a link is never followed out of the folder.
    std::error_code e;
    if (!sienne && par_motif && est_partiel_playlist(nom, prefixe, etiquette))
      sienne = it->symlink_status(e).type() == fs::file_type::regular;
    if (sienne && fs::remove(it->path(), e) && !e) ++n;
  }
  return n;
}

VideoEnCours inscrire_en_cours(PlaylistEnCours& p, VideoATraiter video, const ReglagesPlaylist& r, OrigineVideo origine,
                               std::optional<std::string> playlist) {
  const std::string etiquette = etiquette_qualite(video.quality.value_or(r.qualite), r.categories, r.chapitres);
  const std::uint64_t numero = prochain_id_tache();
  // A failure's retry starts afresh: its partial file may be what failed.
  const bool continue_partiel =
      origine != OrigineVideo::relance && !video.tags.empty() && tag_de_l_etiquette(video.tags.back(), etiquette);
  if (!continue_partiel) video.tags.push_back(tag_video_playlist(etiquette, numero));
  p.en_telechargement.push_back(
      VideoEnCours{std::nullopt, std::move(video), numero, playlist.value_or(p.playlist), origine, r});
  return p.en_telechargement.back();
}

asio::awaitable<IssueVideo> telecharger_video_playlist(PlaylistState& etat, VideoEnCours prise, ReglagesPlaylist r,
                                                       std::uint32_t essais, bool seule) {
  if (essais == 0) essais = 1;
  const std::uint64_t numero = prise.numero;
  const std::string playlist = std::move(prise.playlist);
  VideoATraiter video = std::move(prise.video);
  const std::string tag = video.tags.back();
  const std::string prefixe = prefixe_numerotation(video, r);
  const fs::path impression = fichier_impression_hote(numero);
  // A print folder that is not ours is not fatal: the video goes without its final path.
  const bool prive = preparer_dossier_prive(dossier_impressions()).ok();
  const std::string texte_impression = texte_chemin(impression);
  // The partial files of its earlier tags would otherwise stay behind for good; the one of
  // the tag it goes on under is continued.
  if (video.tags.size() > 1)
    (void)supprimer_parts_playlist(fs::path(r.dossier), video, r, false, std::string_view(tag));
  // Its tag is kept before its first byte: a restart finds its files.
  enregistrer_record_playlist(etat);
  const CheminsOutils outils{arguments_deno(), texte_chemin(chemin_ffmpeg())};
  auto present = [&] {
    return etat.playlist.avec([&](PlaylistEnCours& p) {
      return std::any_of(p.en_telechargement.begin(), p.en_telechargement.end(),
                         [&](const VideoEnCours& e) { return e.numero == numero; });
    });
  };
  auto retirer_de = [&](PlaylistEnCours& p) {
    return std::erase_if(p.en_telechargement, [&](const VideoEnCours& e) { return e.numero == numero; }) > 0;
  };
  auto retirer = [&] { return etat.playlist.avec(retirer_de); };
  // Listed among the failures in the hold that decides it.
  auto echouer = [&](PlaylistEnCours& p) { p.echecs.push_back(EchecPlaylist{video, playlist, r}); };
  // A video of a cancelled run that the cancel did not see: its files go as the cancel's.
  bool nettoyer = false;
  const fs::path dossier(r.dossier);

  IssueVideo issue = IssueVideo::echouee;
  std::optional<std::string> chemin, mesure;
  // The last attempt's last "ERROR:" line, else the runner's text.
  std::string cause;
  for (std::uint32_t k = 1;; ++k) {
    cause.clear();
    // A file of an earlier attempt of this call that does not decode cleanly. The whole tag,
    // brackets included: job 4's name is inside job 41's.
    (void)co_await supprimer_fichier_casse(dossier, prefixe, tag, false);

    auto arguments = arguments_video_playlist(
        video, r, outils, tag, prive ? std::optional<std::string_view>(texte_impression) : std::nullopt);
    // Taken by a command while the attempt got ready: nothing to start.
    if (!present()) {
      issue = IssueVideo::arretee;
      break;
    }
    journaliser_diagnostic(chemin_yt_dlp(), arguments);
    // `lance`: the child has its pid in the entry; `tue_au_depart`: a command took the entry
    // between the check above and the start, so the child was killed as it started.
    bool lance = false, tue_au_depart = false, retrouve = false;
    SuiviEnfant suivi;
    suivi.dossier = dossier;
    suivi.tag = tag;
    suivi.demarre = [&](pid_t pid) {
      etat.playlist.avec([&](PlaylistEnCours& p) {
        auto l = std::find_if(p.en_telechargement.begin(), p.en_telechargement.end(),
                              [&](const VideoEnCours& e) { return e.numero == numero; });
        if (l != p.en_telechargement.end()) {
          l->pid = pid;
          lance = true;
        } else {
          tuer_groupe(pid);
          tue_au_depart = true;
        }
      });
      if (lance) emettre_progres(progres_playlist(video.url, 0.0, true, std::nullopt, std::nullopt, false, std::nullopt));
    };
    suivi.termine = [&] {
      etat.playlist.avec([&](PlaylistEnCours& p) {
        std::erase_if(p.en_telechargement, [&](const VideoEnCours& e) {
          if (e.numero != numero) return false;
          retrouve = true;
          return true;
        });
      });
    };
    suivi.ligne_sortie = [url = video.url](std::string ligne) {
      if (auto pct = extraire_pourcentage(ligne))
        emettre_progres(progres_playlist(url, *pct, true, std::nullopt, extraire_vitesse(ligne), false, std::nullopt));
      emettre_sans_echec("raduveva-log", Json(ligne));
    };
    // A last fragment without a line end may be cut mid-number: journal only.
    suivi.reste_sortie = [](std::string reste) { emettre_sans_echec("raduveva-log", Json(reste)); };
    suivi.ligne_erreur = [&cause](const std::string& ligne) {
      if (est_ligne_erreur(OutilTache::yt_dlp, ligne)) cause = ligne;
    };
    auto code = co_await executer_avec_lignes(chemin_yt_dlp(), std::move(arguments), cle_tache_hote(numero),
                                           std::move(suivi));
    if (cause.empty()) cause = code ? texte_quitte_en_erreur(*code) : "Impossible de lancer yt-dlp : " + code.erreur();
    if (tue_au_depart) {
      issue = IssueVideo::arretee;
      break;
    }
    // Could not start: failed, no further attempt, unless a command took the entry meanwhile.
    if (!code && !lance) {
      const bool prise_par_commande = etat.playlist.avec([&](PlaylistEnCours& p) {
        if (!retirer_de(p)) return true;
        echouer(p);
        return false;
      });
      if (prise_par_commande) issue = IssueVideo::arretee;
      break;
    }
    if (code && *code == 0) {
      if (prive) chemin = lire_fichier_impression(impression);
      if (chemin) mesure = co_await qualite_reelle_fichier(*chemin);
      issue = IssueVideo::telechargee;
      break;
    }
    const bool dernier = k >= essais;
    // One hold decides where the video goes, so that a pause or a cancel that lands as the
    // attempt ends finds it in exactly one place. Stopped by a command (which took its
    // entry): nowhere. A last attempt: among the failures, whatever the run's state. The run
    // of a worker's video paused or cancelled once its child had exited, so that the command
    // missed it: back first in the run's queue as a pause puts it, or its files taken away as
    // a cancel does. Otherwise, before another attempt, the video stays listed without a
    // process so that a command still reaches it. A video started on its own goes on
    // whatever the run's state.
    enum class Suite { arretee, echouee, attente };
    const Suite suite = etat.playlist.avec([&](PlaylistEnCours& p) {
      if (!retrouve) return Suite::arretee;
      if (dernier) {
        echouer(p);
        return Suite::echouee;
      }
      if (p.etat != 0 && !seule) {
        if (playlist == p.playlist) (p.etat == 1 ? (void)p.a_traiter.push_front(video) : (void)(nettoyer = true));
        return Suite::arretee;
      }
      p.en_telechargement.push_back(VideoEnCours{std::nullopt, video, numero, playlist, prise.origine, r});
      return Suite::attente;
    });
    if (suite == Suite::arretee) {
      issue = IssueVideo::arretee;
      break;
    }
    if (suite == Suite::echouee) break;
    // In short slices, so that a command that took the entry ends the wait early. The entry
    // stays until the next start fills it in.
    bool reprise = true;
    for (auto reste = attente_pour(k); reprise && reste.count() > 0; reste -= std::chrono::milliseconds(200)) {
      co_await dormir(std::min(reste, std::chrono::milliseconds(200)));
      reprise = present();
    }
    if (!reprise) {
      issue = IssueVideo::arretee;
      break;
    }
  }
  // None stays behind a run that ended without its child (a failed start or wait): a later
  // pause would take it for a video in progress.
  (void)retirer();

  std::error_code sans_suite;
  fs::remove(impression, sans_suite);
  if (nettoyer) {
    co_await dormir(std::chrono::milliseconds(300));
    (void)co_await nettoyer_video(r, video, true);
  }
  enregistrer_record_playlist(etat);
  if (issue == IssueVideo::telechargee)
    emettre_progres(progres_playlist(video.url, 100.0, false, chemin, std::nullopt, false, mesure));
  else if (issue == IssueVideo::echouee) {
    Json j = progres_playlist(video.url, std::nullopt, false, std::nullopt, std::nullopt, true, std::nullopt);
    j["erreur"] = cause_bornee(cause);
    emettre_progres(j);
  } else
    emettre_progres(progres_playlist(video.url, std::nullopt, false, std::nullopt, std::nullopt, false, std::nullopt));
  co_return issue;
}

asio::awaitable<std::string> raduveva_playlist(PlaylistState& etat, std::vector<VideoATraiter> videos,
                                               ReglagesPlaylist r, std::uint32_t simultanees, std::string playlist) {
  ReglagesPlaylist ancien;
  // The started videos of a paused run that this start replaces: no later start knows their
  // tags, so their partial files would stay behind for good.
  std::vector<VideoATraiter> abandonnees;
  etat.playlist.avec([&](PlaylistEnCours& p) {
    ancien = p.reglages;
    // A paused run is resumed only by a start of its own playlist that sends every video it
    // still holds. Another playlist's start replaces the paused record instead.
    bool reprise = p.etat == 1 && p.playlist == playlist && (!p.a_traiter.empty() || !p.en_pause.empty());
    if (reprise) {
      std::unordered_set<std::string_view> envoyees;
      for (const auto& v : videos) envoyees.insert(v.url);
      auto envoyee = [&](const VideoATraiter& v) { return envoyees.contains(v.url); };
      reprise = std::all_of(p.a_traiter.begin(), p.a_traiter.end(), envoyee) &&
                std::all_of(p.en_pause.begin(), p.en_pause.end(), envoyee);
    }
    if (reprise) {
      for (auto& v : p.en_pause) p.a_traiter.push_back(std::move(v));
      p.en_pause.clear();
      // Where its partial files are.
      r.dossier = ancien.dossier;
    } else {
      if (p.etat == 1) {
        for (auto& v : p.a_traiter)
          if (!v.tags.empty()) abandonnees.push_back(std::move(v));
        for (auto& v : p.en_pause)
          if (!v.tags.empty()) abandonnees.push_back(std::move(v));
      }
      p.a_traiter.assign(std::make_move_iterator(videos.begin()), std::make_move_iterator(videos.end()));
      p.en_pause.clear();
      // A start from the beginning forgets this playlist's failures, as the page does; those
      // of other playlists stay retryable. Videos started on their own go on.
      std::erase_if(p.echecs, [&](const EchecPlaylist& e) { return e.playlist == playlist; });
      p.playlist = playlist;
    }
    p.reglages = r;
    p.etat = 0;
  });
  enregistrer_record_playlist(etat);
  for (const auto& v : abandonnees) (void)supprimer_parts_playlist(fs::path(ancien.dossier), v, ancien, false);
  const std::uint32_t n = simultanees == 0 ? 1 : std::min<std::uint32_t>(simultanees, 8);
  std::vector<std::future<void>> travailleurs;
  for (std::uint32_t i = 0; i < n; ++i) {
    auto tache = [&etat, r]() -> asio::awaitable<void> { co_await travailleur_playlist(etat, r); };
    travailleurs.push_back(asio::co_spawn(pool_taches(), std::move(tache), asio::use_future));
  }
  for (auto& t : travailleurs) {
    auto attendre = [&t] {
      try {
        t.get();
      } catch (...) {
      }
      return 0;
    };
    co_await sur_pool_bloquant(attendre);
  }
  // Videos paused one by one outlive the workers: the run waits paused for them, and a
  // resume or their own continuation downloads them.
  const std::uint8_t fin = etat.playlist.avec([](PlaylistEnCours& p) {
    if (p.etat == 0 && !p.en_pause.empty()) p.etat = 1;
    return p.etat;
  });
  enregistrer_record_playlist(etat);
  co_return fin == 2 ? "Playlist annulee." : fin == 1 ? "Playlist en pause." : "Playlist terminee.";
}

Json infos_playlist(const Json& d) {
  Json r = Json::object();
  r["title"] = texte(d, "title").value_or("Playlist sans titre");
  r["extractor"] = texte_ou_nul(texte(d, "extractor_key"));
  Json entrees = Json::array();
  if (const Json* e = cle(d, "entries"); e && e->is_array())
    for (const Json& el : *e) {
      Json x = Json::object();
      x["title"] = texte(el, "title").value_or("Sans titre");
      std::optional<std::string> vignette;
      if (const Json* t = cle(el, "thumbnails"); t && t->is_array() && !t->empty()) {
        const Json* meilleur = &(*t)[0];
        std::int64_t largeur_max = 0;
        for (const Json& item : *t) {
          const Json* w = cle(item, "width");
          std::int64_t largeur = 0;
          if (w && w->is_number_integer() && (w->is_number_unsigned() || w->get<std::int64_t>() >= 0))
            largeur = w->is_number_unsigned() ? static_cast<std::int64_t>(std::min<std::uint64_t>(w->get<std::uint64_t>(), INT64_MAX))
                                              : w->get<std::int64_t>();
          if (largeur >= largeur_max) {
            largeur_max = largeur;
            meilleur = &item;
          }
        }
        vignette = texte(*meilleur, "url");
      } else {
        // Some extractors give one picture only, under the single key.
        vignette = texte(el, "thumbnail");
      }
      x["thumbnail"] = texte_ou_nul(vignette);
      x["url"] = texte_ou_nul(texte(el, "url"));
      const Json* duree = cle(el, "duration");
      x["duration"] = duree && duree->is_number() ? Json(duree->get<double>()) : Json(nullptr);
      entrees.push_back(std::move(x));
    }
  r["entries"] = std::move(entrees);
  return r;
}

// Reading a link leaves the run record alone: a run paused or running meanwhile is another
// playlist's, which still resumes, ends and retries its own videos; a start decides
// whether it resumes the record or replaces it.
asio::awaitable<Resultat<Json>> fetch_playlist_info(PlaylistState&, std::string url, std::string cookies) {
  std::vector<std::string> a{"-J", "--flat-playlist", "--no-warnings", "--no-cache-dir"};
  for (auto& x : arguments_cookies(cookies)) a.push_back(std::move(x));
  for (auto& x : arguments_deno()) a.push_back(std::move(x));
  for (auto& x : arguments_extracteur()) a.push_back(std::move(x));
  ajouter_lien(a, url);
  journaliser_diagnostic(chemin_yt_dlp(), a);
  std::string derniere;
  for (std::uint32_t k = 1; k <= 3; ++k) {
    auto sortie = co_await executer_capture_ou_cause(chemin_yt_dlp(), a, EnvironnementEnfant::nettoye);
    if (!sortie) {
      derniere = "Impossible de lancer yt-dlp : " + sortie.erreur();
    } else if (sortie->code != 0) {
      derniere = "yt-dlp a echoue : " + decoder_utf8_tolerant(sortie->erreur);
    } else if (auto json = analyser_json(sortie->sortie); !json) {
      derniere = "Reponse yt-dlp illisible : " + json.erreur();
    } else {
      co_return infos_playlist(*json);
    }
    if (k < 3) co_await dormir(attente_pour(k));
  }
  co_return erreur(derniere);
}

asio::awaitable<Resultat<std::string>> pauser_playlist(PlaylistState& etat) {
  // Killed within the hold (see prendre_en_cours); an entry before its start or between two
  // attempts has no process. Another playlist's videos retried on their own go on.
  std::vector<VideoEnCours> pris;
  fs::path dossier;
  etat.playlist.avec([&](PlaylistEnCours& p) {
    pris = prendre_du_run(p);
    for (auto& e : pris) {
      p.a_traiter.push_front(e.video);
      if (e.pid) tuer_groupe(*e.pid);
    }
    if (!pris.empty()) p.etat = 1;
    dossier = p.reglages.dossier;
  });
  if (pris.empty()) co_return erreur(PAS_DE_PLAYLIST);
  enregistrer_record_playlist(etat);
  co_await retirer_travail_vide_des(dossier, pris);
  co_return std::string("Playlist en pause.");
}

asio::awaitable<Resultat<std::string>> pauser_video_playlist(PlaylistState& etat, std::string url) {
  auto e = prendre_en_cours(etat, url);
  if (!e) co_return erreur("Cette video n'est pas actuellement en telechargement.");
  etat.playlist.avec([&](PlaylistEnCours& p) { p.en_pause.push_back(e->video); });
  enregistrer_record_playlist(etat);
  const fs::path dossier(e->reglages.dossier);
  const std::vector<VideoEnCours> arretee{std::move(*e)};
  co_await retirer_travail_vide_des(dossier, arretee);
  co_return std::string("Video mise en pause.");
}

asio::awaitable<Resultat<std::string>> continuer_video_playlist(PlaylistState& etat, std::string url) {
  auto prise = etat.playlist.avec([&](PlaylistEnCours& p) -> std::optional<VideoEnCours> {
    auto v = prendre_dans(p.en_pause, url);
    if (!v) return std::nullopt;
    return inscrire_en_cours(p, std::move(*v), p.reglages, OrigineVideo::continuee);
  });
  if (!prise) co_return erreur("Cette video n'est pas en pause individuelle.");
  lancer_video_seule(etat, std::move(*prise), 3);
  co_return std::string("Video relancee individuellement.");
}

asio::awaitable<Resultat<std::string>> relancer_video_playlist_echouee(PlaylistState& etat, std::string url,
                                                                       std::optional<std::string> playlist) {
  auto prise = etat.playlist.avec([&](PlaylistEnCours& p) -> std::optional<VideoEnCours> {
    auto it = std::find_if(p.echecs.begin(), p.echecs.end(), [&](const EchecPlaylist& e) {
      return e.video.url == url && (!playlist || e.playlist == *playlist);
    });
    if (it == p.echecs.end()) return std::nullopt;
    EchecPlaylist echec = std::move(*it);
    p.echecs.erase(it);
    // Under a new tag, with those of its attempts: its start takes their partial files away.
    return inscrire_en_cours(p, std::move(echec.video), echec.reglages, OrigineVideo::relance, echec.playlist);
  });
  if (!prise) co_return erreur("Cette video n'est pas dans la liste des echecs.");
  lancer_video_seule(etat, std::move(*prise), 1);
  co_return std::string("Video relancee.");
}

asio::awaitable<Resultat<std::string>> annuler_playlist(PlaylistState& etat) {
  std::vector<VideoEnCours> en_cours;
  std::vector<VideoATraiter> en_pause;
  std::deque<VideoATraiter> en_attente;
  ReglagesPlaylist r;
  etat.playlist.avec([&](PlaylistEnCours& p) {
    en_cours = prendre_du_run(p);
    en_pause = std::move(p.en_pause);
    p.en_pause.clear();
    if (!en_cours.empty() || !en_pause.empty() || !p.a_traiter.empty()) {
      en_attente = std::move(p.a_traiter);
      p.a_traiter.clear();
      p.etat = 2;
    }
    for (auto& e : en_cours)
      if (e.pid) tuer_groupe(*e.pid);
    r = p.reglages;
  });
  enregistrer_record_playlist(etat);
  std::uint64_t n = 0;
  // The waiting videos go with the playlist: a paused run keeps its stopped videos there,
  // with the partial files of their attempts.
  for (auto& v : en_attente) n += co_await nettoyer_video(r, std::move(v), true);
  if (en_cours.empty() && en_pause.empty()) co_return erreur(PAS_DE_PLAYLIST);
  for (auto& e : en_cours) {
    // The killed tree lets go of its files before they are deleted.
    if (e.pid) co_await dormir(std::chrono::milliseconds(300));
    n += co_await nettoyer_video(e.reglages, std::move(e.video), true);
  }
  for (auto& v : en_pause) n += co_await nettoyer_video(r, std::move(v), true);
  co_return "Playlist annulee (" + std::to_string(n) + " fichier(s) partiel(s) supprime(s)).";
}

asio::awaitable<std::string> retirer_video_playlist(PlaylistState& etat, std::string url) {
  auto reglages = [&] { return etat.playlist.avec([](PlaylistEnCours& p) { return p.reglages; }); };
  if (auto e = prendre_en_cours(etat, url)) {
    enregistrer_record_playlist(etat);
    if (e->pid) co_await dormir(std::chrono::milliseconds(300));
    (void)co_await nettoyer_video(e->reglages, std::move(e->video), false);
    co_return std::string("Video retiree (telechargement en cours arrete) - passage a la suivante.");
  }
  if (auto v = etat.playlist.avec([&](PlaylistEnCours& p) { return prendre_dans(p.en_pause, url); })) {
    enregistrer_record_playlist(etat);
    (void)co_await nettoyer_video(reglages(), std::move(*v), false);
    co_return std::string("Video retiree (elle etait en pause individuelle).");
  }
  // A waiting video a pause or a restart stopped still has its partial files.
  std::vector<VideoATraiter> retirees;
  etat.playlist.avec([&](PlaylistEnCours& p) {
    for (auto it = p.a_traiter.begin(); it != p.a_traiter.end();)
      if (it->url == url) {
        retirees.push_back(std::move(*it));
        it = p.a_traiter.erase(it);
      } else {
        ++it;
      }
  });
  if (retirees.empty()) co_return std::string("Video deja traitee ou introuvable dans la file.");
  enregistrer_record_playlist(etat);
  for (auto& v : retirees)
    if (!v.tags.empty()) (void)co_await nettoyer_video(reglages(), std::move(v), false);
  co_return std::string("Video retiree de la file d'attente.");
}
