/*
 * Turns the run record into JSON and back, and keeps it in a file from one start to the next. A
 * save takes the text and a number in one hold of the record's lock, then writes under a second
 * lock, so the disk never holds up the playlist commands. A load builds a whole record first, in
 * which no video is in progress any more, moves the job numbers past the kept tags, and only then
 * replaces the shared record. The application's instance loads inside its own initialisation, so
 * no caller of it sees the record before the file is read.
 */
#include "playlists/playlist_en_cours.hpp"

#include <cstdio>

#include "common/donnees.hpp"
#include "common/ecriture_atomique.hpp"
#include "common/lecture_fichier.hpp"
#include "tools/etat_raduveva.hpp"

namespace fs = std::filesystem;

namespace {

// A kept record larger than this is not ours: 1,000-video playlists take a few hundred kB.
constexpr std::uint64_t TAILLE_MAX_RECORD = 64ull << 20;

Json video_json(const VideoATraiter& v) {
  Json j = Json::object();
  j["index"] = v.index;
  j["url"] = v.url;
  j["quality"] = v.quality ? Json(*v.quality) : Json(nullptr);
  j["splitChapters"] = v.splitChapters ? Json(*v.splitChapters) : Json(nullptr);
  j["tags"] = v.tags;
  return j;
}

// The keys must stay those reglages_relus reads: one renamed here alone would come back as an
// empty text or false, without any error.
Json reglages_json(const ReglagesPlaylist& r) {
  Json j = Json::object();
  j["qualite"] = r.qualite;
  j["dossier"] = r.dossier;
  j["categories"] = r.categories;
  j["cookies"] = r.cookies;
  j["chapitres"] = r.chapitres;
  j["decoupe_chapitres"] = r.decoupe_chapitres;
  j["numerote_fichiers"] = r.numerote_fichiers;
  return j;
}

// A video with the playlist and the settings it belongs to.
Json video_d_une_playlist(const VideoATraiter& v, const std::string& playlist, const ReglagesPlaylist& r) {
  Json j = video_json(v);
  j["playlist"] = playlist;
  j["reglages"] = reglages_json(r);
  return j;
}

// Lenient readers: a key of another kind reads as missing.
const Json* membre(const Json& j, const char* cle) {
  if (!j.is_object()) return nullptr;
  auto it = j.find(cle);
  return it == j.end() ? nullptr : &*it;
}
std::string texte(const Json& j, const char* cle) {
  const Json* v = membre(j, cle);
  return v && v->is_string() ? v->get<std::string>() : std::string();
}
bool booleen(const Json& j, const char* cle) {
  const Json* v = membre(j, cle);
  return v && v->is_boolean() && v->get<bool>();
}
// A negative number, a fraction, a text or a missing key gives 0. The callers build on that: an
// index of 0 refuses the video, a state of 0 is a running run.
std::uint64_t entier(const Json& j, const char* cle) {
  const Json* v = membre(j, cle);
  return v && v->is_number_unsigned() ? v->get<std::uint64_t>() : 0;
}

// Only the link and the index are required; an optional key of the wrong kind leaves the run's
// setting in force. The range is tested before the cast, which would otherwise turn 4294967297
// into index 1.
std::optional<VideoATraiter> video_relue(const Json& j) {
  VideoATraiter v;
  v.url = texte(j, "url");
  const std::uint64_t index = entier(j, "index");
  if (v.url.empty() || index == 0 || index > UINT32_MAX) return std::nullopt;
  v.index = static_cast<std::uint32_t>(index);
  if (const Json* q = membre(j, "quality"); q && q->is_string()) v.quality = q->get<std::string>();
  if (const Json* d = membre(j, "splitChapters"); d && d->is_boolean()) v.splitChapters = d->get<bool>();
  if (const Json* t = membre(j, "tags"); t && t->is_array())
    for (const Json& tag : *t)
      if (tag.is_string()) v.tags.push_back(tag.get<std::string>());
  return v;
}

ReglagesPlaylist reglages_relus(const Json& j) {
  ReglagesPlaylist r;
  r.qualite = texte(j, "qualite");
  r.dossier = texte(j, "dossier");
  r.categories = texte(j, "categories");
  r.cookies = texte(j, "cookies");
  r.chapitres = booleen(j, "chapitres");
  r.decoupe_chapitres = booleen(j, "decoupe_chapitres");
  r.numerote_fichiers = booleen(j, "numerote_fichiers");
  return r;
}

// Without the key a null value is read, which gives empty texts and false flags.
ReglagesPlaylist reglages_de(const Json& j) {
  const Json* r = membre(j, "reglages");
  return reglages_relus(r ? *r : Json());
}

template <typename F>
void pour_chaque(const Json& j, const char* cle, F&& f) {
  if (const Json* l = membre(j, cle); l && l->is_array())
    for (const Json& e : *l) f(e);
}

// These names are kept in the file. When read back, a name other than "relance" or "continuee"
// counts as a video of the run.
const char* nom_origine(OrigineVideo o) {
  switch (o) {
    case OrigineVideo::continuee: return "continuee";
    case OrigineVideo::relance: return "relance";
    case OrigineVideo::run: break;
  }
  return "run";
}

// The number of a tag "[playlist-{label}-{number}]", 0 for another text.
std::uint64_t numero_du_tag(const std::string& tag) {
  if (!tag.starts_with("[playlist-") || !tag.ends_with("]")) return 0;
  // The last dash is the one before the number, as the label may hold dashes itself:
  // "[playlist-a-b-12]" gives 12. The prefix test above ensures there is one.
  const auto tiret = tag.rfind('-');
  std::uint64_t n = 0;
  for (std::size_t i = tiret + 1; i + 1 < tag.size(); ++i) {
    // The bound stops the reading before n * 10 + 9 could overflow; such a tag counts as having no
    // number.
    if (tag[i] < '0' || tag[i] > '9' || n > UINT64_MAX / 10 - 1) return 0;
    n = n * 10 + static_cast<std::uint64_t>(tag[i] - '0');
  }
  return n;
}

}  // namespace

Json record_playlist_json(const PlaylistEnCours& p) {
  Json j = Json::object();
  j["playlist"] = p.playlist;
  j["etat"] = p.etat;
  j["reglages"] = reglages_json(p.reglages);
  Json l = Json::array();
  for (const auto& v : p.a_traiter) l.push_back(video_json(v));
  j["a_traiter"] = std::move(l);
  l = Json::array();
  // These videos and the failures carry their own key and settings, which can differ from the
  // run's. The process and the routine number are left out, since they mean nothing in a later
  // process.
  for (const auto& e : p.en_telechargement) {
    Json x = video_d_une_playlist(e.video, e.playlist, e.reglages);
    x["origine"] = nom_origine(e.origine);
    l.push_back(std::move(x));
  }
  j["en_telechargement"] = std::move(l);
  l = Json::array();
  for (const auto& v : p.en_pause) l.push_back(video_json(v));
  j["en_pause"] = std::move(l);
  l = Json::array();
  for (const auto& e : p.echecs) l.push_back(video_d_une_playlist(e.video, e.playlist, e.reglages));
  j["echecs"] = std::move(l);
  return j;
}

PlaylistEnCours record_playlist_relu(const Json& j) {
  PlaylistEnCours p;
  if (!j.is_object()) return p;
  p.playlist = texte(j, "playlist");
  p.reglages = reglages_de(j);
  const std::uint64_t etat = entier(j, "etat");
  // An unknown state, 7 for instance, reads as running; the last step then makes it paused if
  // videos remain.
  p.etat = etat <= 2 ? static_cast<std::uint8_t>(etat) : 0;
  pour_chaque(j, "a_traiter", [&](const Json& e) {
    if (auto v = video_relue(e)) p.a_traiter.push_back(std::move(*v));
  });
  pour_chaque(j, "en_pause", [&](const Json& e) {
    if (auto v = video_relue(e)) p.en_pause.push_back(std::move(*v));
  });
  pour_chaque(j, "echecs", [&](const Json& e) {
    if (auto v = video_relue(e))
      p.echecs.push_back({std::move(*v), texte(e, "playlist"), reglages_de(e)});
  });
  // The stopped videos, as a pause leaves them: the run's first in its queue, in the order
  // a pause gives.
  pour_chaque(j, "en_telechargement", [&](const Json& e) {
    // The queue must already be read here: with C, D in it and A, B in progress, pushing each to
    // the front gives B, A, C, D. A retry is sorted out before the run is compared, because it may
    // belong to another playlist.
    auto v = video_relue(e);
    if (!v) return;
    const std::string origine = texte(e, "origine"), playlist = texte(e, "playlist");
    if (origine == "relance")
      p.echecs.push_back({std::move(*v), playlist, reglages_de(e)});
    else if (playlist != p.playlist || p.etat == 2)
      return;  // a video of a run that is no longer the record's: nothing resumes it
    else if (origine == "continuee")
      p.en_pause.push_back(std::move(*v));
    else
      p.a_traiter.push_front(std::move(*v));
  });
  // A cancelled run stays cancelled, and a run with nothing left keeps state 0, so that only a run
  // with videos waits for a resume.
  if (p.etat == 0 && (!p.a_traiter.empty() || !p.en_pause.empty())) p.etat = 1;
  return p;
}

void enregistrer_record_playlist(PlaylistState& etat) {
  if (etat.fichier.empty()) return;
  std::string texte;
  // The number is drawn in the hold that takes the text, so a higher number always means a later
  // record.
  const std::uint64_t numero = etat.playlist.avec([&](PlaylistEnCours& p) {
    texte = ecrire_json(record_playlist_json(p));
    return ++etat.instantanes;
  });
  std::lock_guard garde(etat.ecriture);
  // If save 5 waits here while save 6 writes, 5 finds 6 already written and gives up. After a
  // failed write `ecrit` keeps its value, so a waiting save can still go through.
  if (numero <= etat.ecrit) return;
  std::error_code e;
  fs::create_directories(etat.fichier.parent_path(), e);
  if (auto echec = ecrire_json_atomique(etat.fichier, texte))
    std::fprintf(stderr, "Impossible d'enregistrer la playlist en cours : %s\n", echec->cause.c_str());
  else
    etat.ecrit = numero;
}

void charger_record_playlist(PlaylistState& etat) {
  if (etat.fichier.empty()) return;
  auto lu = lire_fichier_regulier(etat.fichier, TAILLE_MAX_RECORD);
  if (!lu.contenu) return;
  auto json = analyser_json(*lu.contenu);
  PlaylistEnCours p = json ? record_playlist_relu(*json) : PlaylistEnCours{};
  std::uint64_t plus_grand = 0;
  // The videos in progress need no visit: record_playlist_relu has moved them to the other lists
  // or dropped them.
  auto noter = [&](const VideoATraiter& v) {
    for (const auto& t : v.tags) plus_grand = std::max(plus_grand, numero_du_tag(t));
  };
  for (const auto& v : p.a_traiter) noter(v);
  for (const auto& v : p.en_pause) noter(v);
  for (const auto& e : p.echecs) noter(e.video);
  // The numbers restart from 1 at each start; a kept tag's number is never handed out again.
  if (plus_grand < (std::uint64_t{1} << 24))
    while (prochain_id_tache() <= plus_grand) {
    }
  // Up to here the work is on a private record, so the lock is held only for the move.
  etat.playlist.avec([&](PlaylistEnCours& r) { r = std::move(p); });
}

PlaylistState& etat_playlist() {
  // A local static is initialised once, and threads that arrive meanwhile wait for it. Without a
  // data folder the path stays empty, which turns both loading and saving into no-ops.
  static PlaylistState& etat = []() -> PlaylistState& {
    static PlaylistState e;
    const fs::path dossier = dossier_donnees_application();
    if (!dossier.empty()) e.fichier = dossier / "playlist-en-cours.json";
    charger_record_playlist(e);
    return e;
  }();
  return etat;
}
