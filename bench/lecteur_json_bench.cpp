// The strict reader on the settings record of a user after a year of use (the shape that
// bench/profil_long.js writes: 10,000 history entries, 20,000 play counts keyed by path,
// 3,000 favourites, 200 named playlists of 100 files), beside the record of a fresh user,
// on both roads: the stored file (text road) and a save's argument (value road).
//
// Each benchmark reads the long record once per iteration and the fresh one beside it, and
// reports both times and their cost per byte: a reader that grows faster than its input
// shows as `rapport_par_octet` above 1.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <cstdio>
#include <string>

#include "common/lecteur_json.hpp"
#include "state/preferences.hpp"

namespace {

std::string zeros(int n, int largeur) {
  char tampon[24];
  std::snprintf(tampon, sizeof tampon, "%0*d", largeur, n);
  return tampon;
}

// The record's percent-encoded path, as encodeURIComponent leaves it.
std::string pour_cent(std::string_view s) {
  std::string r;
  for (unsigned char c : s) {
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
        c == '.' || c == '!' || c == '~' || c == '*' || c == '\'' || c == '(' || c == ')') {
      r.push_back(static_cast<char>(c));
    } else {
      char t[4];
      std::snprintf(t, sizeof t, "%%%02X", c);
      r += t;
    }
  }
  return r;
}

Preferences record_long() {
  constexpr int PISTES = 20000, ALBUMS = 2000, ARTISTES = 800;
  constexpr int HISTORIQUE = 10000, FAVORIS = 3000, PLAYLISTS = 200, FICHIERS_PLAYLIST = 100;
  constexpr double DEBUT = 1735689600000.0;  // 2025-01-01 UTC
  const std::string racine = "/home/utilisateur/.local/share/profil-long";
  const std::string musique = racine + "/musique", dl = racine + "/dl";
  std::vector<std::string> pistes;
  pistes.reserve(PISTES);
  for (int i = 0; i < PISTES; ++i) {
    int album = i % ALBUMS, artiste = album % ARTISTES;
    pistes.push_back(musique + "/A" + zeros(artiste, 3) + "/B" + zeros(album, 4) + "/" + zeros(i / ALBUMS + 1, 2) +
                     " T" + zeros(i, 5) + ".mp3");
  }
  Preferences p;
  p.themeSwatch = "Theme 1";
  p.themeCouleurPerso = "#5b8def";
  p.dossiersSources = {musique};
  for (int i = 0; i < FAVORIS; ++i) p.favoris.push_back({pistes[(i * 7) % PISTES], DEBUT + i * 10000000.0});
  for (int i = 0; i < 50; ++i) p.dernieresEcoutes.push_back(pistes[i]);
  for (int i = 0; i < PISTES; ++i) p.nombreEcoutes[pistes[i]] = static_cast<std::uint32_t>(1 + (i * 7919) % 97);
  p.triPreferences["morceaux"] = "titre";
  for (int l = 0; l < PLAYLISTS; ++l) {
    PlaylistNommee pl;
    pl.id = "playlist-" + zeros(l, 3);
    pl.nom = "Playlist " + std::to_string(l);
    pl.icone = "note";
    pl.couleur1 = "#3366cc";
    if (l % 2) pl.couleur2 = "#cc6633";
    pl.dateCreation = DEBUT + l * 100000000.0;
    for (int k = 0; k < FICHIERS_PLAYLIST; ++k)
      pl.fichiers.push_back({pistes[(l * 101 + k * 13) % PISTES], DEBUT + l * 100000000.0 + k * 1000.0});
    p.playlists.push_back(std::move(pl));
  }
  p.dernierFichierLu = pistes[3];
  p.dernierePositionLue = 42.5;
  p.dossierSortieDefaut = dl;
  for (int i = HISTORIQUE - 1; i >= 0; --i) {
    EntreeHistorique h;
    h.id = i + 1;
    h.dateAjout = DEBUT + i * 3100000.0;
    if (i % 20 == 19) {
      h.type = "playlist";
      h.titre = "Playlist " + std::to_string(i);
      h.sousTitre = "5 videos terminees";
      h.qualiteValeur = "1080";
      h.urlOrigine = "https://www.youtube.com/playlist?list=PL" + zeros(i, 8);
      std::vector<EntreeVideoPlaylistHistorique> videos;
      for (int k = 0; k < 5; ++k) {
        std::string id = "p" + zeros(i, 5) + "k" + std::to_string(k);
        videos.push_back({"Video " + std::to_string(i) + "-" + std::to_string(k), "https://www.youtube.com/watch?v=" + id,
                          "https://i.ytimg.com/vi/" + id + "/hqdefault.jpg",
                          dl + "/Playlist " + std::to_string(i) + "/Video " + std::to_string(k) + ".mp4"});
      }
      h.vignettes = std::vector<std::string>{*videos[0].vignette, *videos[1].vignette, *videos[2].vignette};
      h.videosTerminees = std::move(videos);
    } else {
      const bool audio = i % 3 == 0;
      static constexpr const char* QUALITES[] = {"1080", "720", "best", "480"};
      h.type = "video";
      h.titre = "Telechargement " + std::to_string(i);
      h.vignette = "asset://asset.localhost/" + pour_cent(dl + "/mini/" + zeros(i, 5) + ".jpg");
      h.sousTitre = "Chaine " + std::to_string(i % 300) + " \u00b7 " + std::to_string(3 + i % 9) + ":" + zeros(i % 60, 2) +
                    " \u00b7 " + (audio ? "MP3" : "MP4");
      h.qualiteValeur = audio ? "mp3-320" : QUALITES[i % 4];
      h.chemin = dl + "/" + zeros(i, 5) + (audio ? ".mp3" : ".mp4");
      h.urlOrigine = "https://youtu.be/v" + zeros(i, 10);
    }
    p.historique.push_back(std::move(h));
  }
  p.assistantPremierLancementVu = true;
  p.indiceMenuLecteurVu = true;
  p.volume = 0.8;
  return p;
}

double ms_depuis(std::chrono::steady_clock::time_point debut) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - debut).count();
}

// Times `lire` on both texts, the long one once and the fresh one many times per iteration.
template <class F>
void comparer(benchmark::State& s, const std::string& long_texte, const std::string& neuf_texte, F lire) {
  constexpr int REPRISES_NEUF = 200;
  double long_ms = 0, neuf_ms = 0;
  for (auto _ : s) {
    // The record read is kept past the clock: its release is not part of the reading.
    auto t = std::chrono::steady_clock::now();
    Preferences lu = lire(long_texte);
    long_ms += ms_depuis(t);
    benchmark::DoNotOptimize(lu);
    t = std::chrono::steady_clock::now();
    for (int k = 0; k < REPRISES_NEUF; ++k) {
      Preferences neuf = lire(neuf_texte);
      benchmark::DoNotOptimize(neuf);
    }
    neuf_ms += ms_depuis(t) / REPRISES_NEUF;
  }
  const double n = static_cast<double>(s.iterations());
  const double long_ns_octet = long_ms * 1e6 / n / static_cast<double>(long_texte.size());
  const double neuf_ns_octet = neuf_ms * 1e6 / n / static_cast<double>(neuf_texte.size());
  s.counters["long_Mo"] = static_cast<double>(long_texte.size()) / 1e6;
  s.counters["long_ms"] = long_ms / n;
  s.counters["neuf_octets"] = static_cast<double>(neuf_texte.size());
  s.counters["neuf_us"] = neuf_ms * 1e3 / n;
  s.counters["long_ns_par_octet"] = long_ns_octet;
  s.counters["neuf_ns_par_octet"] = neuf_ns_octet;
  s.counters["rapport_par_octet"] = long_ns_octet / neuf_ns_octet;
}

const Preferences& long_record() {
  static const Preferences p = record_long();
  return p;
}

// The file read at the start: preferences.json as the host writes it.
void BM_fichier_long_et_neuf(benchmark::State& s) {
  const std::string long_texte = texte_joli(long_record()), neuf_texte = texte_joli(Preferences{});
  comparer(s, long_texte, neuf_texte, [](const std::string& t) {
    auto p = lire_preferences_texte(t);
    if (!p) std::abort();
    return std::move(*p);
  });
}
BENCHMARK(BM_fichier_long_et_neuf)->Unit(benchmark::kMillisecond);

// A save: the interface's compact record, parsed as the bridge does and read typed.
void BM_sauvegarde_long_et_neuf(benchmark::State& s) {
  const std::string long_texte = texte_compact(long_record()), neuf_texte = texte_compact(Preferences{});
  comparer(s, long_texte, neuf_texte, [](const std::string& t) {
    auto v = valeur_argument(t);
    if (!v) std::abort();
    auto p = lire_preferences_valeur(*v);
    if (!p) std::abort();
    return std::move(*p);
  });
}
BENCHMARK(BM_sauvegarde_long_et_neuf)->Unit(benchmark::kMillisecond);

// The two steps of the file road apart: the parse into the tree, then the typed reading.
void BM_analyse_longue(benchmark::State& s) {
  const std::string texte = texte_joli(long_record());
  for (auto _ : s) benchmark::DoNotOptimize(analyser_json(texte));
  s.SetBytesProcessed(static_cast<std::int64_t>(s.iterations() * texte.size()));
}
BENCHMARK(BM_analyse_longue)->Unit(benchmark::kMillisecond);

void BM_lecture_typee_longue(benchmark::State& s) {
  const auto v = analyser_json(texte_joli(long_record()));
  for (auto _ : s) benchmark::DoNotOptimize(lire_preferences_valeur(*v));
}
BENCHMARK(BM_lecture_typee_longue)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
