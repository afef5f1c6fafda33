#include "playlists/playlist.hpp"

#include <algorithm>
#include <thread>

#include "downloads/serveur_media.hpp"
#include "tools/chemins.hpp"

namespace fs = std::filesystem;

namespace {

std::vector<std::string> noms(const fs::path& dossier) { return aide::noms_du_dossier(dossier); }

// The name of the first partial video file with bytes in it, once the download has written
// some (20 s at most), or "".
std::string premier_partiel(const fs::path& sortie) {
  for (int i = 0; i < 400; ++i) {
    for (auto& n : noms(sortie)) {
      std::error_code e;
      if (n.ends_with(".mp4.part") && fs::file_size(sortie / n, e) > 0 && !e) return n;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return "";
}

VideoATraiter video(std::uint32_t index, const std::string& url) {
  VideoATraiter v;
  v.index = index;
  v.url = url;
  return v;
}

std::vector<VideoATraiter> quatre() { return {video(1, "u1"), video(2, "u2"), video(3, "u3"), video(4, "u4")}; }

std::vector<std::uint32_t> indexes(const std::deque<VideoATraiter>& l) {
  std::vector<std::uint32_t> v;
  for (auto& x : l) v.push_back(x.index);
  return v;
}

// Waits (as a guard against a hang) until the record satisfies the predicate.
template <typename P>
bool attendre_record(PlaylistState& etat, P p) {
  for (int i = 0; i < 3000; ++i) {
    if (etat.playlist.avec([&](PlaylistEnCours& r) { return p(r); })) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

// The stub's script: every run appends its link to "debuts"; "-o" gives the output
// template, of which `$base` is the name without the extension.
const std::string ENTETE = R"(d="$TMPDIR/outils-factices"; url="${@: -1}"; echo "$url" >> "$d/debuts"
prev=""; for a in "$@"; do if [ "$prev" = "-o" ]; then o="$a"; fi; prev="$a"; done
base="${o%.%(ext)s}"; base=$(printf '%s' "$base" | sed -E 's/%\(titre_nom\)\.[0-9]+B/Clip/')
)";

class Playlist : public ::testing::Test {
 protected:
  Playlist() {
    fs::create_directories(sortie());
    definir_attente_essais([this](std::uint32_t k) {
      std::lock_guard l(m_);
      attentes_.push_back(k);
      return attente_;
    });
  }
  ~Playlist() override { definir_attente_essais(nullptr); }
  fs::path sortie() const { return bac_.racine() / "sortie"; }
  ReglagesPlaylist reglages() const { return ReglagesPlaylist{{"1080", sortie().string(), "", "", true, false}, true}; }
  std::vector<std::string> debuts() const { return aide::Bac::lignes(bac_.factices() / "debuts"); }
  std::vector<std::uint32_t> attentes() {
    std::lock_guard l(m_);
    return attentes_;
  }
  std::vector<Json> finals(const std::string& url) {
    std::vector<Json> v;
    for (auto& [n, c] : evenements_.tous()) {
      if (n != "playlist-progres") continue;
      Json j = Json::parse(c);
      if (j["url"] == url && !j["en_cours"].get<bool>()) v.push_back(j);
    }
    return v;
  }

  aide::Bac bac_;
  aide::Evenements evenements_;
  PlaylistState etat_;
  std::mutex m_;
  std::vector<std::uint32_t> attentes_;
  std::chrono::milliseconds attente_{0};
};

}  // namespace

TEST(ArgumentsPlaylist, liste_entiere) {
  CheminsOutils outils{{"--js-runtimes", "deno:/b/deno"}, "/b/ffmpeg"};
  ReglagesPlaylist r{{"1080", "/s/100%", "sponsor", "firefox", true, false}, true};
  VideoATraiter v = video(7, "-x");
  std::vector<std::string> attendu = format_selector("1080");
  std::vector<std::string> reste = {"--no-playlist", "--concurrent-fragments", "4", "--no-cache-dir"};
  attendu.insert(attendu.end(), reste.begin(), reste.end());
  auto sb = arguments_sponsorblock("sponsor");
  attendu.insert(attendu.end(), sb.begin(), sb.end());
  reste = {"--embed-chapters", "--embed-metadata", "--parse-metadata", "%(title)S:(?P<titre_nom>.*)",
           "--cookies-from-browser", "firefox", "--js-runtimes", "deno:/b/deno"};
  attendu.insert(attendu.end(), reste.begin(), reste.end());
  auto ex = arguments_extracteur();
  attendu.insert(attendu.end(), ex.begin(), ex.end());
  reste = {"--ffmpeg-location", "/b/ffmpeg", "-o", "/s/100%%/7 - %(titre_nom).174B [playlist-T].%(ext)s", "--print-to-file",
           "after_move:filepath", "/i/9.txt", "--no-quiet", "--newline", "--", "-x"};
  attendu.insert(attendu.end(), reste.begin(), reste.end());
  EXPECT_EQ(arguments_video_playlist(v, r, outils, "[playlist-T]", "/i/9.txt"), attendu);
  EXPECT_EQ(arguments_cookies("firefox"), (std::vector<std::string>{"--cookies-from-browser", "firefox"}));

  // The video's own audio quality and chapter split; no numbering.
  v.quality = "audio-320";
  v.splitChapters = true;
  r = ReglagesPlaylist{{"1080", "/s", "", "", false, false}, false};
  auto a = arguments_video_playlist(v, r, outils, "[playlist-T]", "/i");
  auto f = format_selector("audio-320");
  EXPECT_TRUE(std::equal(f.begin(), f.end(), a.begin()));
  auto apres = [&](const std::string& x) { return *(std::find(a.begin(), a.end(), x) + 1); };
  EXPECT_EQ(apres("--split-chapters"), "-o");
  EXPECT_NE(std::find(a.begin(), a.end(), "chapter:/s/%(titre_nom).56B [playlist-T] - %(section_number)03d - %(section_title).37B.%(ext)s"), a.end());
  EXPECT_NE(std::find(a.begin(), a.end(), "--embed-thumbnail"), a.end());
  EXPECT_EQ(std::find(a.begin(), a.end(), "--embed-chapters"), a.end());
  EXPECT_EQ(tag_video_playlist(etiquette_qualite("best", "", true), 4), "[playlist-" + etiquette_qualite("best", "", true) + "-4]");
}

TEST(ArgumentsPlaylist, delai_des_essais) {
  for (std::uint32_t k : {1u, 2u}) {
    auto d = delai_apres_essai(k).count();
    EXPECT_GE(d, k * 2000);
    EXPECT_LT(d, k * 2000 + 1000);
  }
}

TEST(VideoATraiterLue, cas) {
  struct Cas { const char* json; const char* erreur; };
  for (const Cas& c : std::initializer_list<Cas>{
           {R"({"url":"a","index":3,"autre":1})", nullptr},
           {R"({"index":3,"url":"a","quality":null,"splitChapters":true})", nullptr},
           {R"({"url":"a"})", "missing field `index`"},
           {R"({"index":-1,"url":"a"})", "invalid value: integer `-1`, expected u32"},
           {R"({"index":4294967296,"url":"a"})", "invalid value: integer `4294967296`, expected u32"},
           {R"({"index":1,"url":2})", "invalid type: integer `2`, expected a string"},
           {R"({"index":1,"url":"a","quality":5})", "invalid type: integer `5`, expected a string"},
           {R"({"index":1,"url":"a","splitChapters":"oui"})", "invalid type: string \"oui\", expected a boolean"},
           {R"([1])", "invalid length 1, expected struct VideoATraiter with 4 elements"},
           {R"("a")", "invalid type: string \"a\", expected struct VideoATraiter"},
       }) {
    auto r = lire_json_valeur<VideoATraiter>(Json::parse(c.json));
    if (c.erreur) EXPECT_EQ(r.erreur(), c.erreur) << c.json;
    else EXPECT_TRUE(r.ok()) << c.json;
  }
  auto v = *lire_json_valeur<VideoATraiter>(Json::parse(R"({"index":3,"url":"a","splitChapters":true})"));
  EXPECT_EQ(v.index, 3u);
  EXPECT_FALSE(v.quality);
  EXPECT_EQ(v.splitChapters, std::optional<bool>(true));
}

TEST(InfosPlaylist, lecture) {
  struct Cas { const char* json; const char* attendu; };
  for (const Cas& c : std::initializer_list<Cas>{
           {R"({"title":42})", R"({"title":"Playlist sans titre","extractor":null,"entries":[]})"},
           {R"({"title":"","extractor_key":"Generic","entries":{}})", R"({"title":"","extractor":"Generic","entries":[]})"},
           {R"([])", R"({"title":"Playlist sans titre","extractor":null,"entries":[]})"},
           {R"({"entries":[3,{"title":"A","duration":215,"thumbnails":[{"url":"p","width":120},{"url":"q","width":480},{"url":"r","width":480}]}]})",
            R"({"title":"Playlist sans titre","extractor":null,"entries":[{"title":"Sans titre","thumbnail":null,"url":null,"duration":null},{"title":"A","thumbnail":"r","url":null,"duration":215.0}]})"},
           {R"({"entries":[{"url":"u","duration":"5","thumbnail":"x","thumbnails":[{"url":"p"},{"url":"q","width":-3},{"url":"r","width":1.5}]},{"thumbnails":[]}]})",
            R"({"title":"Playlist sans titre","extractor":null,"entries":[{"title":"Sans titre","thumbnail":"r","url":"u","duration":null},{"title":"Sans titre","thumbnail":null,"url":null,"duration":null}]})"},
           // A flat entry with one picture under the single key keeps it.
           {R"({"entries":[{"thumbnail":"s"},{"thumbnail":"t","thumbnails":[]},{"thumbnail":5}]})",
            R"({"title":"Playlist sans titre","extractor":null,"entries":[{"title":"Sans titre","thumbnail":"s","url":null,"duration":null},{"title":"Sans titre","thumbnail":"t","url":null,"duration":null},{"title":"Sans titre","thumbnail":null,"url":null,"duration":null}]})"},
       })
    EXPECT_EQ(ecrire_json(infos_playlist(Json::parse(c.json))), c.attendu) << c.json;
}

TEST_F(Playlist, information_trois_essais) {
  aide::Bac::ecrire(bac_.factices() / "yt-dlp.sortie", "{}");
  aide::Bac::ecrire(bac_.factices() / "yt-dlp.erreur", "boom\xff\n");
  aide::Bac::ecrire(bac_.factices() / "yt-dlp.code", "1");
  auto r = aide::executer(fetch_playlist_info(etat_, "-lien", "fichier:/c.txt"));
  EXPECT_EQ(r.erreur(), "yt-dlp a echoue : boom\xEF\xBF\xBD\n");
  EXPECT_EQ(attentes(), (std::vector<std::uint32_t>{1, 2}));
  std::vector<std::string> a{"-J", "--flat-playlist", "--no-warnings", "--no-cache-dir", "--cookies", "/c.txt"};
  for (auto& x : arguments_deno()) a.push_back(x);
  for (auto& x : arguments_extracteur()) a.push_back(x);
  a.insert(a.end(), {"--", "-lien"});
  EXPECT_EQ(bac_.arguments("yt-dlp"), a);

  aide::Bac::ecrire(bac_.factices() / "yt-dlp.code", "0");
  aide::Bac::ecrire(bac_.factices() / "yt-dlp.sortie", "pas du json");
  EXPECT_TRUE(aide::executer(fetch_playlist_info(etat_, "l", "")).erreur().starts_with("Reponse yt-dlp illisible : "));
  aide::Bac::ecrire(bac_.factices() / "yt-dlp.sortie", R"({"title":"P","entries":[{"url":"v1","title":"Un"}]})");
  EXPECT_EQ(ecrire_json(*aide::executer(fetch_playlist_info(etat_, "l", ""))),
            R"({"title":"P","extractor":null,"entries":[{"title":"Un","thumbnail":null,"url":"v1","duration":null}]})");

  setenv("VANTELOR_DOSSIER_BIN", (bac_.racine() / "absent").c_str(), 1);
  EXPECT_TRUE(aide::executer(fetch_playlist_info(etat_, "l", "")).erreur().starts_with("Impossible de lancer yt-dlp : "));
}

// Another playlist's link read while a run is paused or running leaves the run alone: the
// paused one resumes its own videos, the running one goes on to its end and its failures
// can still be retried. No partial file of a stopped or failed attempt stays behind.
TEST_F(Playlist, l_information_d_une_autre_playlist_laisse_le_run) {
  const std::string infos = R"(case " $* " in *" -J "*) echo '{"title":"B","entries":[]}'; exit 0;; esac
)";
  bac_.scenario("yt-dlp", infos + ENTETE + R"(printf x > "$base.mp4.part"; [ "$url" = u2 ] && [ -f "$d/echec-u2" ] && exit 1
while [ ! -f "$d/libre" ]; do sleep 0.05; done; rm -f "$base.mp4.part"; touch "$base.mp4")");
  aide::Bac::ecrire(bac_.factices() / "echec-u2", "");
  auto run = aide::lancer(raduveva_playlist(etat_, quatre(), reglages(), 1));
  auto u1_lance = [](PlaylistEnCours& p) { return p.en_telechargement.size() == 1 && p.en_telechargement[0].pid.has_value(); };
  ASSERT_TRUE(attendre_record(etat_, u1_lance));
  for (int i = 0; i < 3000 && noms(sortie()).empty(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_EQ(*aide::executer(pauser_playlist(etat_)), "Playlist en pause.");
  EXPECT_EQ(*run.get(), "Playlist en pause.");
  ASSERT_TRUE(aide::executer(fetch_playlist_info(etat_, "autre", "")));
  EXPECT_EQ(etat_.playlist.avec([](PlaylistEnCours& p) { return std::pair(indexes(p.a_traiter), p.etat); }),
            std::pair(std::vector<std::uint32_t>{1, 2, 3, 4}, std::uint8_t{1}));

  fs::remove(bac_.factices() / "debuts");
  run = aide::lancer(raduveva_playlist(etat_, quatre(), reglages(), 1));
  ASSERT_TRUE(attendre_record(etat_, u1_lance));
  ASSERT_TRUE(aide::executer(fetch_playlist_info(etat_, "autre", "")));
  aide::Bac::ecrire(bac_.factices() / "libre", "");
  EXPECT_EQ(*run.get(), "Playlist terminee.");
  EXPECT_EQ(debuts(), (std::vector<std::string>{"u1", "u2", "u2", "u2", "u3", "u4"}));
  fs::remove(bac_.factices() / "echec-u2");
  const auto finals_avant = finals("u2").size();
  EXPECT_EQ(*aide::executer(relancer_video_playlist_echouee(etat_, "u2")), "Video relancee.");
  // Every video in its final file: the retry takes away the partial file of the failed
  // attempts, as the resume took that of the stopped video.
  auto fini = [&] {
    auto n = noms(sortie());
    return n.size() == 4 && std::all_of(n.begin(), n.end(), [](const std::string& x) { return x.ends_with(".mp4"); });
  };
  for (int i = 0; i < 3000 && !fini(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_TRUE(fini()) << ::testing::PrintToString(noms(sortie()));
  // The retry's own end (its stub may touch its file before it exits), before the state goes.
  for (int i = 0; i < 3000 && finals("u2").size() == finals_avant; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  ASSERT_TRUE(attendre_record(etat_, [](PlaylistEnCours& p) { return p.en_telechargement.empty(); }));
}

TEST_F(Playlist, quatre_videos_deux_travailleurs) {
  bac_.scenario("yt-dlp", ENTETE + R"(echo "[download]  42.0% of 10.00MiB at  2.00MiB/s ETA 00:03"; echo "$base.mp4" > "${@: -5:1}"; exit 0)");
  auto reponse = aide::executer(raduveva_playlist(etat_, quatre(), reglages(), 2));
  EXPECT_EQ(reponse, "Playlist terminee.");
  auto d = debuts();
  std::sort(d.begin(), d.end());
  EXPECT_EQ(d, (std::vector<std::string>{"u1", "u2", "u3", "u4"}));
  for (auto u : {"u1", "u2", "u3", "u4"}) {
    auto f = finals(u);
    ASSERT_EQ(f.size(), 1u) << u;
    EXPECT_EQ(f[0]["pourcentage"], 100.0);
    EXPECT_EQ(f[0]["echec"], false);
    EXPECT_TRUE(f[0]["chemin"].get<std::string>().find(" - Clip [playlist-") != std::string::npos);
  }
  bool progres = false;
  for (auto& [n, c] : evenements_.tous())
    if (n == "playlist-progres" && c == R"({"url":"u2","pourcentage":42.0,"en_cours":true,"chemin":null,"vitesse_mo_s":2.0,"echec":false,"qualite_reelle":null})")
      progres = true;
  EXPECT_TRUE(progres);
  EXPECT_EQ(aide::executer(pauser_playlist(etat_)).erreur(), "Aucune playlist en cours.");
  EXPECT_EQ(aide::executer(annuler_playlist(etat_)).erreur(), "Aucune playlist en cours.");
  // Zero workers counts as one; an empty list ends at once.
  EXPECT_EQ(aide::executer(raduveva_playlist(etat_, {}, reglages(), 0)), "Playlist terminee.");
}

TEST_F(Playlist, pause_puis_reprise_dans_l_ordre) {
  bac_.scenario("yt-dlp", ENTETE + R"([ -f "$d/libre" ] && exit 0; exec sleep 60)");
  auto run = aide::lancer(raduveva_playlist(etat_, quatre(), reglages(), 2));
  ASSERT_TRUE(attendre_record(etat_, [](PlaylistEnCours& p) { return p.en_telechargement.size() == 2; }));
  auto en_cours = etat_.playlist.avec([](PlaylistEnCours& p) {
    return std::vector<std::uint32_t>{p.en_telechargement[0].video.index, p.en_telechargement[1].video.index};
  });
  EXPECT_EQ(aide::executer(pauser_video_playlist(etat_, "u3")).erreur(), "Cette video n'est pas actuellement en telechargement.");
  EXPECT_EQ(*aide::executer(pauser_playlist(etat_)), "Playlist en pause.");
  EXPECT_EQ(*run.get(), "Playlist en pause.");
  EXPECT_EQ(etat_.playlist.avec([](PlaylistEnCours& p) { return indexes(p.a_traiter); }),
            (std::vector<std::uint32_t>{en_cours[1], en_cours[0], 3, 4}));
  EXPECT_TRUE(etat_.playlist.avec([](PlaylistEnCours& p) { return p.echecs.empty() && p.etat == 1; }));
  auto f = finals("u" + std::to_string(en_cours[0]));
  ASSERT_EQ(f.size(), 1u);
  EXPECT_TRUE(f[0]["pourcentage"].is_null());
  EXPECT_EQ(f[0]["echec"], false);

  // The resume, sent the run's videos, ignores its own list and starts the paused videos
  // first, one worker.
  aide::Bac::ecrire(bac_.factices() / "libre", "");
  fs::remove(bac_.factices() / "debuts");
  auto envoyees = quatre();
  envoyees.push_back(video(9, "u9"));
  EXPECT_EQ(aide::executer(raduveva_playlist(etat_, envoyees, reglages(), 1)), "Playlist terminee.");
  EXPECT_EQ(debuts(), (std::vector<std::string>{"u" + std::to_string(en_cours[1]), "u" + std::to_string(en_cours[0]), "u3", "u4"}));
}

// Another playlist started while one is paused runs its own videos and replaces the paused
// record, whose stopped video's partial file goes; the first one's later resume then starts
// afresh from the videos it sends.
TEST_F(Playlist, une_autre_playlist_remplace_la_pause) {
  bac_.scenario("yt-dlp", ENTETE + R"(printf x > "$base.mp4.part"; [ -f "$d/libre" ] && { rm -f "$base.mp4.part"; touch "$base.mp4"; exit 0; }; exec sleep 60)");
  auto run = aide::lancer(raduveva_playlist(etat_, quatre(), reglages(), 1));
  ASSERT_TRUE(attendre_record(etat_, [](PlaylistEnCours& p) { return p.en_telechargement.size() == 1; }));
  for (int i = 0; i < 3000 && noms(sortie()).empty(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_EQ(*aide::executer(pauser_playlist(etat_)), "Playlist en pause.");
  EXPECT_EQ(*run.get(), "Playlist en pause.");
  ASSERT_EQ(noms(sortie()).size(), 1u);

  aide::Bac::ecrire(bac_.factices() / "libre", "");
  fs::remove(bac_.factices() / "debuts");
  // A list that holds only some of the paused videos is not the paused run's either.
  ReglagesPlaylist autre = reglages();
  autre.dossier = (bac_.racine() / "autre").string();
  fs::create_directories(autre.dossier);
  EXPECT_EQ(aide::executer(raduveva_playlist(etat_, {video(1, "b1"), video(2, "u2")}, autre, 1)), "Playlist terminee.");
  EXPECT_EQ(debuts(), (std::vector<std::string>{"b1", "u2"}));
  EXPECT_TRUE(etat_.playlist.avec([&](PlaylistEnCours& p) { return p.a_traiter.empty() && p.etat == 0 && p.reglages.dossier == autre.dossier; }));
  EXPECT_EQ(noms(sortie()), std::vector<std::string>{});
  EXPECT_EQ(noms(autre.dossier).size(), 2u);

  fs::remove(bac_.factices() / "debuts");
  EXPECT_EQ(aide::executer(raduveva_playlist(etat_, {video(3, "u3"), video(4, "u4")}, reglages(), 1)), "Playlist terminee.");
  EXPECT_EQ(debuts(), (std::vector<std::string>{"u3", "u4"}));
  auto fichiers = noms(sortie());
  ASSERT_EQ(fichiers.size(), 2u);
  EXPECT_TRUE(fichiers[0].starts_with("3 - ") && fichiers[1].starts_with("4 - ")) << fichiers[0];
}

// The resumed video goes on under its own tag, so that its partial file is continued and
// none is left beside its finished file, with the numbering and without it.
TEST_F(Playlist, reprise_sans_partiel_de_la_video_arretee) {
  // A partial file with bytes: a pause keeps it, as one that can resume.
  bac_.scenario("yt-dlp", ENTETE + R"(printf x > "$base.mp4.part"; [ -f "$d/libre" ] && { rm -f "$base.mp4.part"; touch "$base.mp4"; exit 0; }; exec sleep 60)");
  for (bool numerote : {true, false}) {
    fs::remove_all(sortie());
    fs::create_directories(sortie());
    fs::remove(bac_.factices() / "libre");
    ReglagesPlaylist r = reglages();
    r.numerote_fichiers = numerote;
    auto run = aide::lancer(raduveva_playlist(etat_, {video(1, "u1")}, r, 1));
    ASSERT_TRUE(attendre_record(etat_, [](PlaylistEnCours& p) { return p.en_telechargement.size() == 1; }));
    auto ecrit = [&] {
      auto n = noms(sortie());
      std::error_code e;
      return n.size() == 1 && fs::file_size(sortie() / n[0], e) > 0 && !e;
    };
    for (int i = 0; i < 3000 && !ecrit(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(*aide::executer(pauser_playlist(etat_)), "Playlist en pause.");
    EXPECT_EQ(*run.get(), "Playlist en pause.");
    ASSERT_EQ(noms(sortie()).size(), 1u);
    EXPECT_TRUE(noms(sortie())[0].ends_with(".mp4.part"));
    aide::Bac::ecrire(bac_.factices() / "libre", "");
    EXPECT_EQ(aide::executer(raduveva_playlist(etat_, {video(1, "u1")}, r, 1)), "Playlist terminee.");
    auto restants = noms(sortie());
    ASSERT_EQ(restants.size(), 1u) << numerote;
    EXPECT_TRUE(restants[0].ends_with(".mp4")) << restants[0];
    etat_.playlist.avec([](PlaylistEnCours& p) { p = PlaylistEnCours{}; });
  }
}

TEST_F(Playlist, pause_individuelle_continuer_retirer) {
  bac_.scenario("yt-dlp", ENTETE + R"(touch "$base.mp4.part"; [ -f "$d/libre" ] && exit 0; exec sleep 60)");
  auto run = aide::lancer(raduveva_playlist(etat_, {video(1, "u1"), video(2, "u2")}, reglages(), 1));
  ASSERT_TRUE(attendre_record(etat_, [](PlaylistEnCours& p) { return p.en_telechargement.size() == 1; }));
  EXPECT_EQ(*aide::executer(pauser_video_playlist(etat_, "u1")), "Video mise en pause.");
  ASSERT_TRUE(attendre_record(etat_, [](PlaylistEnCours& p) { return p.en_telechargement.size() == 1 && p.en_telechargement[0].video.url == "u2"; }));
  EXPECT_EQ(finals("u1").size(), 1u);
  EXPECT_EQ(aide::executer(retirer_video_playlist(etat_, "u1")), "Video retiree (elle etait en pause individuelle).");
  EXPECT_EQ(aide::executer(continuer_video_playlist(etat_, "u1")).erreur(), "Cette video n'est pas en pause individuelle.");
  EXPECT_EQ(aide::executer(retirer_video_playlist(etat_, "u2")), "Video retiree (telechargement en cours arrete) - passage a la suivante.");
  EXPECT_EQ(*run.get(), "Playlist terminee.");
  EXPECT_EQ(noms(sortie()), std::vector<std::string>{});
  EXPECT_EQ(aide::executer(retirer_video_playlist(etat_, "u2")), "Video deja traitee ou introuvable dans la file.");
  EXPECT_TRUE(etat_.playlist.avec([](PlaylistEnCours& p) { return p.echecs.empty(); }));
}

// The last running video paused on its own: the run waits paused for it rather than end
// without it, and its resume downloads it.
TEST_F(Playlist, une_pause_individuelle_en_fin_de_run_garde_le_run_en_pause) {
  bac_.scenario("yt-dlp", ENTETE + R"(printf x > "$base.mp4.part"; [ -f "$d/libre" ] && { rm -f "$base.mp4.part"; touch "$base.mp4"; exit 0; }; exec sleep 60)");
  auto run = aide::lancer(raduveva_playlist(etat_, {video(1, "u1"), video(2, "u2")}, reglages(), 2));
  ASSERT_TRUE(attendre_record(etat_, [](PlaylistEnCours& p) {
    return p.en_telechargement.size() == 2 && p.en_telechargement[0].pid && p.en_telechargement[1].pid;
  }));
  // Until both stubs have noted their start: a loaded machine can run the pause first.
  ASSERT_TRUE(attendre_record(etat_, [&](PlaylistEnCours&) { return debuts().size() == 2; }));
  EXPECT_EQ(*aide::executer(pauser_video_playlist(etat_, "u1")), "Video mise en pause.");
  aide::Bac::ecrire(bac_.factices() / "libre", "");
  (void)aide::executer(retirer_video_playlist(etat_, "u2"));
  EXPECT_EQ(*run.get(), "Playlist en pause.");
  EXPECT_TRUE(etat_.playlist.avec([](PlaylistEnCours& p) { return p.etat == 1 && p.en_pause.size() == 1 && p.a_traiter.empty(); }));

  EXPECT_EQ(aide::executer(raduveva_playlist(etat_, {video(1, "u1")}, reglages(), 2)), "Playlist terminee.");
  auto d = debuts();
  std::sort(d.begin(), d.end());
  EXPECT_EQ(d, (std::vector<std::string>{"u1", "u1", "u2"}));
  auto fichiers = noms(sortie());
  ASSERT_EQ(fichiers.size(), 1u) << ::testing::PrintToString(fichiers);
  EXPECT_TRUE(fichiers[0].starts_with("1 - ") && fichiers[0].ends_with(".mp4")) << fichiers[0];
}

TEST_F(Playlist, annulation_ne_supprime_que_les_fichiers_de_la_video) {
  // Video 3 blocks; the others end at once. A neighbour's partial file stays.
  bac_.scenario("yt-dlp", ENTETE + R"(touch "$base.mp4.part"; [ "$url" = u3 ] && exec sleep 60; rm -f "$base.mp4.part"; exit 0)");
  aide::Bac::ecrire(sortie() / "3 - Autre [playlist-1080p-chapitres].mp4.part", "");
  auto run = aide::lancer(raduveva_playlist(etat_, quatre(), reglages(), 1));
  ASSERT_TRUE(attendre_record(etat_, [](PlaylistEnCours& p) { return !p.en_telechargement.empty() && p.en_telechargement[0].video.index == 3; }));
  // Until the stub has written its partial file.
  ASSERT_TRUE(attendre_record(etat_, [&](PlaylistEnCours&) { return noms(sortie()).size() == 2; }));
  EXPECT_EQ(*aide::executer(annuler_playlist(etat_)), "Playlist annulee (1 fichier(s) partiel(s) supprime(s)).");
  EXPECT_EQ(*run.get(), "Playlist annulee.");
  EXPECT_EQ(noms(sortie()), std::vector<std::string>{"3 - Autre [playlist-1080p-chapitres].mp4.part"});
  EXPECT_EQ(debuts(), (std::vector<std::string>{"u1", "u2", "u3"}));
  EXPECT_TRUE(etat_.playlist.avec([](PlaylistEnCours& p) { return p.a_traiter.empty() && p.etat == 2; }));
}

// A video cancelled or removed between its two streams: the finished stream and the merge
// in progress go with the partial file; the neighbour's and a chapter file stay.
TEST_F(Playlist, annulation_emporte_les_flux_avant_leur_fusion) {
  bac_.scenario("yt-dlp", ENTETE + R"(touch "$base.f137.mp4" "$base.temp.mp4" "$base.f140.m4a.part"; exec sleep 60)");
  const std::vector<std::string> gardes{"1 - Autre [playlist-1080p-chapitres-999999].f137.mp4",
                                        "1 - Clip [playlist-1080p-chapitres-999998] - 001 - Intro.mp4"};
  for (auto& n : gardes) aide::Bac::ecrire(sortie() / n, "");
  for (bool annulation : {true, false}) {
    auto run = aide::lancer(raduveva_playlist(etat_, {video(1, "u1")}, reglages(), 1));
    ASSERT_TRUE(attendre_record(etat_, [&](PlaylistEnCours&) { return noms(sortie()).size() == gardes.size() + 3; }));
    if (annulation)
      EXPECT_EQ(*aide::executer(annuler_playlist(etat_)), "Playlist annulee (3 fichier(s) partiel(s) supprime(s)).");
    else
      (void)aide::executer(retirer_video_playlist(etat_, "u1"));
    (void)run.get();
    EXPECT_EQ(noms(sortie()), gardes) << annulation;
  }
}

TEST_F(Playlist, trois_essais_puis_relance_repetable) {
  // The first run leaves a broken file of its own and one of a job whose number extends
  // this one's: only its own is deleted before the next attempt.
  bac_.scenario("yt-dlp", ENTETE + R"(n=$(wc -l < "$d/debuts"); if [ "$n" = 1 ]; then touch "$base.mp4" "${base%]}1].mp4"; fi; exit 1)");
  aide::Bac::ecrire(bac_.factices() / "ffmpeg.erreur", "Invalid data\n");
  EXPECT_EQ(aide::executer(raduveva_playlist(etat_, {video(1, "u1")}, reglages(), 1)), "Playlist terminee.");
  EXPECT_EQ(debuts().size(), 3u);
  EXPECT_EQ(attentes(), (std::vector<std::uint32_t>{1, 2}));
  auto restants = noms(sortie());
  ASSERT_EQ(restants.size(), 1u);
  EXPECT_TRUE(restants[0].ends_with("1].mp4"));
  auto f = finals("u1");
  ASSERT_EQ(f.size(), 1u);
  EXPECT_EQ(ecrire_json(f[0]), R"({"url":"u1","pourcentage":null,"en_cours":false,"chemin":null,"vitesse_mo_s":null,"echec":true,"qualite_reelle":null,"erreur":"Le process a quitte avec une erreur (code 1)."})");
  EXPECT_TRUE(etat_.playlist.avec([](PlaylistEnCours& p) { return p.echecs.size() == 1 && p.echecs[0].video.url == "u1"; }));

  // One attempt per retry; a retry that fails again can be retried again.
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(*aide::executer(relancer_video_playlist_echouee(etat_, "u1")), "Video relancee.");
    EXPECT_EQ(aide::executer(relancer_video_playlist_echouee(etat_, "u1")).erreur(), "Cette video n'est pas dans la liste des echecs.");
    ASSERT_TRUE(attendre_record(etat_, [](PlaylistEnCours& p) { return p.echecs.size() == 1; }));
  }
  EXPECT_EQ(debuts().size(), 5u);
  EXPECT_EQ(attentes().size(), 2u);
}

// A video started on its own while its run is paused or after it was cancelled: a failure
// is a failure, retryable again, never a silent stop that drops it from every list.
TEST_F(Playlist, une_video_seule_qui_echoue_hors_d_un_run_reste_a_relancer) {
  bac_.scenario("yt-dlp", ENTETE + "exit 1");
  for (std::uint8_t etat : {1, 2}) {
    const auto avant = finals("u1").size();
    etat_.playlist.avec([&](PlaylistEnCours& p) {
      p = PlaylistEnCours{};
      p.reglages = reglages();
      p.etat = etat;
      if (etat == 1) p.en_pause.push_back(video(1, "u1"));
      else p.echecs.push_back({video(1, "u1"), "", reglages()});
    });
    EXPECT_TRUE(etat == 1 ? aide::executer(continuer_video_playlist(etat_, "u1")).ok()
                          : aide::executer(relancer_video_playlist_echouee(etat_, "u1")).ok());
    for (int i = 0; i < 3000 && finals("u1").size() == avant; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    auto f = finals("u1");
    ASSERT_EQ(f.size(), avant + 1);
    EXPECT_EQ(f.back()["echec"], true) << int(etat);
    ASSERT_TRUE(attendre_record(etat_, [](PlaylistEnCours& p) { return p.en_telechargement.empty(); }));
    EXPECT_EQ(*aide::executer(relancer_video_playlist_echouee(etat_, "u1")), "Video relancee.") << int(etat);
    ASSERT_TRUE(attendre_record(etat_, [](PlaylistEnCours& p) { return p.echecs.size() == 1 && p.en_telechargement.empty(); }));
  }
}

// The failed video's cause: the last "ERROR:" line of its last attempt, bounded on a
// character; a last attempt that names none gives the runner's text.
TEST_F(Playlist, la_cause_d_un_echec_vient_du_dernier_essai) {
  // Attempts 1 and 2 name their own cause; `dernier` is the third's script.
  auto cause = [&](const std::string& dernier) {
    std::error_code ec;
    fs::remove(bac_.factices() / "debuts", ec);
    bac_.scenario("yt-dlp", ENTETE + R"(n=$(wc -l < "$d/debuts"); echo "WARNING: passe" >&2
if [ "$n" != 3 ]; then echo "ERROR: essai $n" >&2; exit 1; fi
)" + dernier + "\n");
    EXPECT_EQ(aide::executer(raduveva_playlist(etat_, {video(1, "u1")}, reglages(), 1)), "Playlist terminee.");
    auto f = finals("u1");
    return f.empty() ? std::string("(aucun)") : f.back()["erreur"].get<std::string>();
  };
  EXPECT_EQ(cause("echo 'ERROR: dossier en lecture seule' >&2; echo 'ERROR: Permission denied' >&2; exit 1"),
            "ERROR: Permission denied");
  EXPECT_EQ(cause("exit 7"), "Le process a quitte avec une erreur (code 7).");
  // Bounded to 500 bytes without splitting a two-byte character.
  const std::string longue = cause("printf 'ERROR: ' >&2; printf 'é%.0s' $(seq 400) >&2; echo >&2; exit 1");
  EXPECT_EQ(longue.size(), 499u);
  EXPECT_TRUE(longue.starts_with("ERROR: é") && longue.ends_with("é")) << longue;
}

TEST_F(Playlist, annulation_pendant_l_attente_entre_essais) {
  attente_ = std::chrono::hours(1);
  bac_.scenario("yt-dlp", ENTETE + "exit 1");
  auto run = aide::lancer(raduveva_playlist(etat_, {video(1, "u1"), video(2, "u2")}, reglages(), 1));
  ASSERT_TRUE(attendre_record(etat_, [&](PlaylistEnCours& p) {
    return !attentes().empty() && p.en_telechargement.size() == 1 && !p.en_telechargement[0].pid;
  }));
  EXPECT_EQ(*aide::executer(annuler_playlist(etat_)), "Playlist annulee (0 fichier(s) partiel(s) supprime(s)).");
  EXPECT_EQ(*run.get(), "Playlist annulee.");
  EXPECT_EQ(debuts(), std::vector<std::string>{"u1"});
  EXPECT_EQ(finals("u1").at(0)["echec"], false);
  EXPECT_TRUE(etat_.playlist.avec([](PlaylistEnCours& p) { return p.echecs.empty(); }));
}

// A pause or a cancel while a video is taken but its child not yet started: held in the
// probe of a file of its tag, which the stub ffmpeg's first run blocks until "libre" exists.
// At the run's first start, between two attempts, and relaunched from the failures: the
// pause puts the video back first in the queue, the cancel takes it with the run, and
// neither lets its child start.
TEST_F(Playlist, commande_avant_le_depart_d_une_video) {
  bac_.scenario("ffmpeg", R"(d="$TMPDIR/outils-factices"; [ -f "$d/sonde" ] && exit 0; touch "$d/sonde"
while [ ! -f "$d/libre" ]; do sleep 0.02; done; exit 0)");
  // With "echoue", the first start leaves a file of its tag and fails.
  bac_.scenario("yt-dlp", ENTETE + R"x([ -f "$d/echoue" ] && [ "$(wc -l < "$d/debuts")" = 1 ] && { touch "$base.mp4"; exit 1; }
touch "$base.mp4.part"; exec sleep 10)x");
  enum class Origine { depart, entre_essais, relance };
  for (Origine origine : {Origine::depart, Origine::entre_essais, Origine::relance})
    for (bool pause : {true, false}) {
      const auto o = static_cast<int>(origine);
      etat_.playlist.avec([](PlaylistEnCours& p) { p = PlaylistEnCours{}; });
      for (auto f : {"sonde", "libre", "debuts", "echoue"}) fs::remove(bac_.factices() / f);
      fs::remove_all(sortie());
      fs::create_directories(sortie());
      // The routine's number is the next one: a file of its tag to probe before the start.
      const std::string tag = "[playlist-1080p-chapitres-" + std::to_string(prochain_id_tache() + 1) + "]";
      if (origine != Origine::entre_essais) aide::Bac::ecrire(sortie() / ("1 - Clip " + tag + ".mp4"), "");
      const std::size_t avant = finals("u1").size();
      std::future<std::optional<std::string>> run;
      if (origine == Origine::relance) {
        etat_.playlist.avec([&](PlaylistEnCours& p) {
          p.echecs = {{video(1, "u1"), "", reglages()}};
          p.a_traiter = {video(2, "u2")};
          p.reglages = reglages();
        });
        EXPECT_EQ(*aide::executer(relancer_video_playlist_echouee(etat_, "u1")), "Video relancee.");
      } else {
        if (origine == Origine::entre_essais) aide::Bac::ecrire(bac_.factices() / "echoue", "");
        run = aide::lancer(raduveva_playlist(etat_, {video(1, "u1"), video(2, "u2")}, reglages(), 1));
      }
      ASSERT_TRUE(attendre_record(etat_, [&](PlaylistEnCours&) { return fs::exists(bac_.factices() / "sonde"); })) << o;
      auto reponse = pause ? aide::executer(pauser_playlist(etat_)) : aide::executer(annuler_playlist(etat_));
      EXPECT_EQ(reponse ? *reponse : reponse.erreur(), pause ? "Playlist en pause." : "Playlist annulee (0 fichier(s) partiel(s) supprime(s)).") << o;
      aide::Bac::ecrire(bac_.factices() / "libre", "");
      if (run.valid()) {
        EXPECT_EQ(*run.get(), pause ? "Playlist en pause." : "Playlist annulee.") << o;
      }
      // The relaunched video's routine has no run to wait for: its final event.
      ASSERT_TRUE(evenements_.attendre([&](const auto& l) {
        return std::count_if(l.begin(), l.end(), [](auto& e) {
                 return e.first == "playlist-progres" && e.second.starts_with(R"({"url":"u1",)") &&
                        e.second.find(R"("en_cours":false)") != std::string::npos;
               }) > static_cast<std::ptrdiff_t>(avant);
      })) << o;
      const auto f = finals("u1");
      EXPECT_TRUE(f.back()["pourcentage"].is_null() && f.back()["echec"] == false) << o;
      EXPECT_EQ(debuts(), origine == Origine::entre_essais ? std::vector<std::string>{"u1"} : std::vector<std::string>{}) << o;
      for (auto& n : noms(sortie())) EXPECT_FALSE(n.ends_with(".part")) << n;
      etat_.playlist.avec([&](PlaylistEnCours& p) {
        EXPECT_TRUE(p.en_telechargement.empty()) << o;
        EXPECT_EQ(indexes(p.a_traiter), (pause ? std::vector<std::uint32_t>{1, 2} : std::vector<std::uint32_t>{})) << o;
        EXPECT_EQ(p.etat, pause ? 1 : 2) << o;
        EXPECT_TRUE(p.echecs.empty()) << o;
      });
    }
}

// A command that lands as the child starts, here while its command line is journaled (after
// the routine's last look at its entry): the child is killed as it starts, the pause puts the
// video back first, the cancel leaves no partial file, and the run ends at once.
TEST_F(Playlist, commande_au_depart_de_l_enfant) {
  bac_.scenario("yt-dlp", ENTETE + R"(touch "$base.mp4.part"; exec sleep 30)");
  for (bool pause : {true, false}) {
    etat_.playlist.avec([](PlaylistEnCours& p) { p = PlaylistEnCours{}; });
    struct Recus {
      std::mutex m;
      std::vector<Json> progres;
      bool commande = false;
      std::optional<Resultat<std::string>> reponse;
    };
    auto recus = std::make_shared<Recus>();
    definir_puits_evenements([this, recus, pause](std::string_view nom, const std::string& charge) {
      {
        std::lock_guard l(recus->m);
        if (nom == "playlist-progres") recus->progres.push_back(Json::parse(charge));
        if (nom != "raduveva-log" || !charge.starts_with("\"[DIAGNOSTIC] Commande") || std::exchange(recus->commande, true)) return;
      }
      auto r = pause ? aide::executer(pauser_playlist(etat_)) : aide::executer(annuler_playlist(etat_));
      std::lock_guard l(recus->m);
      recus->reponse = std::move(r);
    });
    auto run = aide::lancer(raduveva_playlist(etat_, {video(1, "u1"), video(2, "u2")}, reglages(), 1));
    EXPECT_EQ(run.wait_for(std::chrono::seconds(20)), std::future_status::ready) << pause;
    EXPECT_EQ(*run.get(), pause ? "Playlist en pause." : "Playlist annulee.");
    definir_puits_evenements(nullptr);
    std::lock_guard l(recus->m);
    ASSERT_TRUE(recus->reponse);
    EXPECT_EQ(*recus->reponse ? **recus->reponse : recus->reponse->erreur(), pause ? "Playlist en pause." : "Playlist annulee (0 fichier(s) partiel(s) supprime(s)).");
    // Never shown as started; its one final event is a stop's.
    ASSERT_EQ(recus->progres.size(), 1u);
    EXPECT_EQ(ecrire_json(recus->progres[0]), R"({"url":"u1","pourcentage":null,"en_cours":false,"chemin":null,"vitesse_mo_s":null,"echec":false,"qualite_reelle":null})");
    EXPECT_EQ(noms(sortie()), std::vector<std::string>{});
    etat_.playlist.avec([&](PlaylistEnCours& p) {
      EXPECT_TRUE(p.en_telechargement.empty());
      EXPECT_EQ(indexes(p.a_traiter), (pause ? std::vector<std::uint32_t>{1, 2} : std::vector<std::uint32_t>{}));
    });
  }
}

// The real yt-dlp against the loopback server: every video lands in the folder.
TEST(PlaylistReelle, deux_videos) {
  auto& serveur = aide::ServeurMedia::instance();
  aide::Bac bac(aide::VRAIS);
  aide::Evenements evenements;
  PlaylistState etat;
  fs::path sortie = bac.racine() / "Vidéos";
  fs::create_directories(sortie);
  ReglagesPlaylist r{{"best", sortie.string(), "", "", true, false}, true};
  auto reponse = aide::executer(raduveva_playlist(
      etat, {video(1, serveur.adresse("/clip.mp4")), video(2, serveur.adresse("/clip_144.mp4"))}, r, 2));
  EXPECT_EQ(reponse, "Playlist terminee.");
  auto n = noms(sortie);
  ASSERT_EQ(n.size(), 2u) << ::testing::PrintToString(n);
  EXPECT_TRUE(n[0].starts_with("1 - clip [playlist-")) << n[0];
  EXPECT_TRUE(n[1].starts_with("2 - clip_144 [playlist-")) << n[1];
  EXPECT_TRUE(etat.playlist.avec([](PlaylistEnCours& p) { return p.echecs.empty(); }));
}

// A pause of the run or of the one video, during a real slowed download: the killed video's
// empty work files go (what a kill leaves before a first byte), its partial file with bytes
// stays for the resume, and another job's empty file stays.
TEST(PlaylistReelle, la_pause_retire_le_travail_vide_et_garde_le_partiel) {
  auto& serveur = aide::ServeurMedia::instance();
  const std::string lien = serveur.adresse("/lent/clip.mp4");
  for (bool toute_la_playlist : {true, false}) {
    aide::Bac bac(aide::VRAIS);
    aide::Evenements evenements;
    PlaylistState etat;
    const fs::path sortie = bac.racine() / "Vidéos";
    fs::create_directories(sortie);
    auto run = aide::lancer(raduveva_playlist(etat, {video(1, lien)}, {"best", sortie.string(), "", "", true, false, true}, 1));
    const std::string partiel = premier_partiel(sortie);
    ASSERT_FALSE(partiel.empty()) << ::testing::PrintToString(noms(sortie));
    const std::string base = partiel.substr(0, partiel.size() - std::string_view(".mp4.part").size());
    for (auto suffixe : {".f140.m4a.part", ".f137.mp4.part-Frag3.part", ".mp4.ytdl", ".temp.mp4"})
      aide::Bac::ecrire(sortie / (base + suffixe), "");
    // The same tag but for its closing bracket: another job's number that starts with this one's.
    const std::string autre = "2 - Autre " + base.substr(base.rfind('['), base.size() - base.rfind('[') - 1) + "0].mp4.part";
    aide::Bac::ecrire(sortie / autre, "");

    if (toute_la_playlist)
      EXPECT_EQ(*aide::executer(pauser_playlist(etat)), "Playlist en pause.");
    else
      EXPECT_EQ(*aide::executer(pauser_video_playlist(etat, lien)), "Video mise en pause.");
    EXPECT_EQ(*run.get(), "Playlist en pause.");
    EXPECT_EQ(noms(sortie), (std::vector<std::string>{partiel, autre})) << toute_la_playlist;
    EXPECT_GT(fs::file_size(sortie / partiel), 0u);
  }
}

// A restart during a real slowed download: the record read back from its file resumes the
// video under its tag, and yt-dlp asks the server for the rest of its partial file only.
TEST(PlaylistReelle, apres_un_redemarrage_la_reprise_continue_le_partiel) {
  auto& serveur = aide::ServeurMedia::instance();
  const std::string lien = serveur.adresse("/lent/clip.mp4");
  aide::Bac bac(aide::VRAIS);
  aide::Evenements evenements;
  const fs::path sortie = bac.racine() / "Vidéos";
  fs::create_directories(sortie);
  const ReglagesPlaylist r{{"best", sortie.string(), "", "", true, false}, true};
  PlaylistState avant;
  avant.fichier = bac.racine() / "avant.json";
  auto run = aide::lancer(raduveva_playlist(avant, {video(1, lien)}, r, 1, "P"));
  const std::string partiel = premier_partiel(sortie);
  ASSERT_FALSE(partiel.empty()) << ::testing::PrintToString(noms(sortie));
  // The file as the application stops; the old run is then only put aside.
  const fs::path garde = bac.racine() / "garde.json";
  fs::copy_file(avant.fichier, garde);
  EXPECT_EQ(*aide::executer(pauser_playlist(avant)), "Playlist en pause.");
  EXPECT_EQ(*run.get(), "Playlist en pause.");

  PlaylistState apres;
  apres.fichier = garde;
  charger_record_playlist(apres);
  const auto requetes = [&] { return *analyser_json(aide::executer(serveur.journal())->sortie); };
  const std::size_t deja = requetes().size();
  EXPECT_EQ(aide::executer(raduveva_playlist(apres, {video(1, lien)}, r, 1, "P")), "Playlist terminee.");
  EXPECT_EQ(noms(sortie), std::vector<std::string>{partiel.substr(0, partiel.size() - 5)});
  const Json toutes = requetes();
  bool reprise = false;
  for (std::size_t i = deja; i < toutes.size(); ++i)
    if (toutes[i][0] == "/lent/clip.mp4" && toutes[i][1].is_string() && toutes[i][1].get<std::string>() != "bytes=0-") reprise = true;
  EXPECT_TRUE(reprise) << ecrire_json(toutes);
}

TEST_F(Playlist, retrait_de_la_file_et_annulation_d_une_pause) {
  etat_.playlist.avec([](PlaylistEnCours& p) {
    p.a_traiter = {video(5, "u5"), video(6, "u6"), video(7, "u5")};
    p.etat = 1;
  });
  EXPECT_EQ(aide::executer(retirer_video_playlist(etat_, "u5")), "Video retiree de la file d'attente.");
  EXPECT_EQ(etat_.playlist.avec([](PlaylistEnCours& p) { return indexes(p.a_traiter); }), std::vector<std::uint32_t>{6});
  // A paused run with nothing in progress: emptied and cancelled, yet nothing to report.
  EXPECT_EQ(aide::executer(annuler_playlist(etat_)).erreur(), "Aucune playlist en cours.");
  EXPECT_TRUE(etat_.playlist.avec([](PlaylistEnCours& p) { return p.a_traiter.empty() && p.etat == 2; }));
}

TEST(PartielsPlaylist, motif_des_etiquettes_de_la_video) {
  const std::string e = "1080p-chapitres";
  const std::tuple<const char*, const char*, bool> cas[] = {
      {"1 - Clip [playlist-1080p-chapitres-7].mp4.part", "1 - ", true},
      {"1 - Clip [playlist-1080p-chapitres-4503599627370496].f137.mp4.part-Frag3.part", "1 - ", true},
      {"1 - Clip [playlist-1080p-chapitres-7].mp4.ytdl", "1 - ", true},
      {"1 - [playlist-1080p-chapitres-1] [playlist-1080p-chapitres-7].webm.part", "1 - ", true},
      {"Clip [playlist-1080p-chapitres-7].mp4.part", "", true},
      {"1 - Clip [playlist-1080p-chapitres-7].mp4", "1 - ", false},         // finished
      {"1 - Clip [playlist-1080p-chapitres-7].mp4.part.jpg", "1 - ", false},
      {"11 - Clip [playlist-1080p-chapitres-7].mp4.part", "1 - ", false},   // another index
      {"2 - Clip [playlist-1080p-chapitres-7].mp4.part", "1 - ", false},
      {"1 - Clip [playlist-720p-chapitres-7].mp4.part", "1 - ", false},     // another label
      {"1 - Clip [playlist-1080p-7].mp4.part", "1 - ", false},
      {"1 - Clip [playlist-1080p-chapitres].mp4.part", "1 - ", false},
      {"1 - Clip [playlist-1080p-chapitres-].mp4.part", "1 - ", false},
      {"1 - Clip [playlist-1080p-chapitres-7x].mp4.part", "1 - ", false},
      {"1 - Clip [1080p-chapitres].mp4.part", "1 - ", false},               // a single download
      {"1 - Clip [playlist-1080p-chapitres-7.mp4.part", "1 - ", false},
  };
  for (auto& [nom, prefixe, attendu] : cas) EXPECT_EQ(est_partiel_playlist(nom, prefixe, e), attendu) << nom;
  // The label is text, not a pattern.
  EXPECT_FALSE(est_partiel_playlist("Clip [playlist-a1b-1].part", "", "a.b"));
  EXPECT_TRUE(est_partiel_playlist("Clip [playlist-a.b*-1].part", "", "a.b*"));
}

// A stopped video goes on under its last tag only when that tag is of the label it now runs
// under: a resume after the ad categories were turned off must not finish a file whose name
// says they were cut out.
TEST(PartielsPlaylist, la_reprise_garde_le_tag_de_la_meme_etiquette) {
  const ReglagesPlaylist sans_pub{{"720", "/s", "", "", false, false}, false};
  ReglagesPlaylist avec_pub = sans_pub;
  avec_pub.categories = "sponsor";
  ReglagesPlaylist chapitres = sans_pub;
  chapitres.chapitres = true;
  const std::tuple<const char*, ReglagesPlaylist, OrigineVideo, bool> cas[] = {
      {"[playlist-720p-4]", sans_pub, OrigineVideo::run, true},
      {"[playlist-720p-4]", sans_pub, OrigineVideo::continuee, true},
      {"[playlist-720p-4]", sans_pub, OrigineVideo::relance, false},  // a retry starts afresh
      {"[playlist-720p-sans-pub-spon-4]", sans_pub, OrigineVideo::run, false},
      {"[playlist-720p-chapitres-4]", sans_pub, OrigineVideo::run, false},
      {"[playlist-720p-4]", avec_pub, OrigineVideo::run, false},
      {"[playlist-720p-4]", chapitres, OrigineVideo::run, false},
      {"[playlist-720p-sans-pub-spon-4]", avec_pub, OrigineVideo::run, true},
      {"[playlist-720p-]", sans_pub, OrigineVideo::run, false},
  };
  for (const auto& [tag, r, origine, garde] : cas) {
    PlaylistEnCours p;
    VideoATraiter v = video(1, "u1");
    v.tags = {tag};
    const VideoEnCours e = inscrire_en_cours(p, v, r, origine);
    EXPECT_EQ(e.video.tags.back() == tag, garde) << tag << " " << static_cast<int>(origine);
    EXPECT_EQ(e.video.tags.size(), garde ? 1u : 2u) << tag;
  }
}

TEST_F(Playlist, annulation_emporte_les_partiels_d_un_demarrage_precedent) {
  // Video 1 blocks, video 2 waits behind it; both left partial files before a restart.
  bac_.scenario("yt-dlp", ENTETE + R"(touch "$base.mp4.part"; [ "$url" = u1 ] && exec sleep 60; exit 0)");
  const fs::path dehors = bac_.racine() / "dehors.part";
  aide::Bac::ecrire(dehors, "x");
  const std::vector<std::string> gardes = {
      "1 - Clip [playlist-1080p-chapitres-7].mp4",      "1 - Clip [playlist-720p-chapitres-7].mp4.part",
      "1 - lien [playlist-1080p-chapitres-2].mp4.part", "11 - Clip [playlist-1080p-chapitres-7].mp4.part",
      "3 - Autre [playlist-1080p-chapitres-1].mp4.part",
  };
  for (auto& n : gardes)
    if (n.find("lien") == std::string::npos) aide::Bac::ecrire(sortie() / n, "");
  fs::create_symlink(dehors, sortie() / "1 - lien [playlist-1080p-chapitres-2].mp4.part");
  for (auto n : {"1 - Clip [playlist-1080p-chapitres-7].mp4.part", "1 - Clip [playlist-1080p-chapitres-7].f137.mp4.part-Frag2.part",
                 "2 - Clip [playlist-1080p-chapitres-8].mp4.part"})
    aide::Bac::ecrire(sortie() / n, "");

  auto run = aide::lancer(raduveva_playlist(etat_, {video(1, "u1"), video(2, "u2")}, reglages(), 1));
  ASSERT_TRUE(attendre_record(etat_, [](PlaylistEnCours& p) { return !p.en_telechargement.empty(); }));
  ASSERT_TRUE(attendre_record(etat_, [&](PlaylistEnCours&) { return noms(sortie()).size() == gardes.size() + 4; }));
  EXPECT_EQ(*aide::executer(annuler_playlist(etat_)), "Playlist annulee (4 fichier(s) partiel(s) supprime(s)).");
  EXPECT_EQ(*run.get(), "Playlist annulee.");
  auto attendus = gardes;
  std::sort(attendus.begin(), attendus.end());
  EXPECT_EQ(noms(sortie()), attendus);
  EXPECT_EQ(aide::Bac::lignes(dehors), std::vector<std::string>{"x"});
}

TEST_F(Playlist, sans_numerotation_le_retrait_ne_touche_que_ses_fichiers) {
  bac_.scenario("yt-dlp", ENTETE + R"(touch "$base.mp4.part"; exec sleep 60)");
  auto r = reglages();
  r.numerote_fichiers = false;
  // Left by an earlier start: no name says which video it was.
  const std::string ancien = "Ancien [playlist-1080p-chapitres-3].mp4.part";
  aide::Bac::ecrire(sortie() / ancien, "");
  auto run = aide::lancer(raduveva_playlist(etat_, {video(1, "u1"), video(2, "u2")}, r, 2));
  ASSERT_TRUE(attendre_record(etat_, [&](PlaylistEnCours& p) { return p.en_telechargement.size() == 2 && noms(sortie()).size() == 3; }));
  const std::string tag_u2 = etat_.playlist.avec([](PlaylistEnCours& p) {
    for (auto& e : p.en_telechargement)
      if (e.video.url == "u2") return e.video.tags.at(0);
    return std::string();
  });
  EXPECT_EQ(aide::executer(retirer_video_playlist(etat_, "u1")), "Video retiree (telechargement en cours arrete) - passage a la suivante.");
  EXPECT_EQ(noms(sortie()), (std::vector<std::string>{ancien, "Clip " + tag_u2 + ".mp4.part"}));
  // The whole playlist cancelled: the old file goes with the neighbour's.
  EXPECT_EQ(*aide::executer(annuler_playlist(etat_)), "Playlist annulee (2 fichier(s) partiel(s) supprime(s)).");
  EXPECT_EQ(*run.get(), "Playlist annulee.");
  EXPECT_EQ(noms(sortie()), std::vector<std::string>{});
}

// A playlist video is numbered like the interface's jobs, from 1: its file names carry the
// small number, its events the host's mark beside it, and its print file is its own.
TEST_F(Playlist, numero_dans_les_noms_marque_dans_les_evenements) {
  bac_.scenario("yt-dlp", ENTETE + R"(echo "[download]  42.0% of 10.00MiB at  2.00MiB/s ETA 00:03" >&2
echo "${@: -5:1}" > "$d/impression"; touch "$base.mp4"; echo "$base.mp4" > "${@: -5:1}"; exit 0)");
  const std::uint64_t numero = prochain_id_tache() + 1;
  // The interface's job under the same number, with its own print file.
  (void)preparer_dossier_prive(dossier_impressions());
  aide::Bac::ecrire(fichier_impression(numero), "/interface/video.mp4\n");
  EXPECT_EQ(aide::executer(raduveva_playlist(etat_, {video(1, "u1")}, reglages(), 1)), "Playlist terminee.");
  const std::string tag = "[playlist-1080p-chapitres-" + std::to_string(numero) + "]";
  EXPECT_EQ(noms(sortie()), std::vector<std::string>{"1 - Clip " + tag + ".mp4"});
  EXPECT_EQ(finals("u1").at(0)["chemin"], (sortie() / ("1 - Clip " + tag + ".mp4")).string());
  EXPECT_EQ(aide::Bac::lignes(bac_.factices() / "impression"), std::vector<std::string>{fichier_impression_hote(numero).string()});
  EXPECT_EQ(noms(dossier_impressions()), std::vector<std::string>{std::to_string(numero) + ".txt"});
  const std::string attendu = R"({"id":)" + std::to_string(cle_tache_hote(numero)) + R"(,"pourcentage":42.0,"vitesse_mo_s":2.0})";
  EXPECT_TRUE(evenements_.attendre([&](const auto& l) {
    return std::any_of(l.begin(), l.end(), [&](auto& e) { return e.first == "telechargement-progres" && e.second == attendu; });
  }));
}

// A print folder that is not ours (here a link): the video is fetched without a print file,
// which yt-dlp could not write, and ends without a final path.
TEST_F(Playlist, dossier_d_impressions_qui_n_est_pas_a_nous) {
  fs::create_directory(bac_.racine() / "ailleurs");
  fs::create_directory_symlink(bac_.racine() / "ailleurs", dossier_impressions());
  bac_.scenario("yt-dlp", ENTETE + R"(touch "$base.mp4"; exit 0)");
  EXPECT_EQ(aide::executer(raduveva_playlist(etat_, {video(1, "u1")}, reglages(), 1)), "Playlist terminee.");
  const auto args = bac_.arguments("yt-dlp");
  EXPECT_EQ(std::count(args.begin(), args.end(), "--print-to-file"), 0);
  ASSERT_EQ(finals("u1").size(), 1u);
  EXPECT_EQ(finals("u1")[0]["echec"], false);
  EXPECT_EQ(finals("u1")[0]["chemin"], nullptr);
  EXPECT_EQ(noms(sortie()).size(), 1u);
  EXPECT_EQ(noms(bac_.racine() / "ailleurs"), std::vector<std::string>{});
}

// Another playlist's start, even one that lists every video a paused run still holds, runs
// its own videos from the beginning; and the failures of an earlier playlist stay retryable
// under its own key.
TEST_F(Playlist, une_autre_playlist_ne_reprend_ni_n_efface_ce_qui_n_est_pas_a_elle) {
  bac_.scenario("yt-dlp", ENTETE + R"([ "$url" = f1 ] && exit 1; printf x > "$base.mp4.part"
[ -f "$d/libre" ] && { rm -f "$base.mp4.part"; touch "$base.mp4"; exit 0; }; exec sleep 60)");
  EXPECT_EQ(aide::executer(raduveva_playlist(etat_, {video(1, "f1")}, reglages(), 1, "F")), "Playlist terminee.");
  auto run = aide::lancer(raduveva_playlist(etat_, {video(1, "u1"), video(2, "u2")}, reglages(), 1, "A"));
  ASSERT_TRUE(attendre_record(etat_, [&](PlaylistEnCours& p) { return p.en_telechargement.size() == 1 && noms(sortie()).size() == 1; }));
  EXPECT_EQ(*aide::executer(pauser_playlist(etat_)), "Playlist en pause.");
  EXPECT_EQ(*run.get(), "Playlist en pause.");

  aide::Bac::ecrire(bac_.factices() / "libre", "");
  fs::remove(bac_.factices() / "debuts");
  EXPECT_EQ(aide::executer(raduveva_playlist(etat_, {video(1, "u1"), video(2, "u2"), video(3, "u9")}, reglages(), 1, "B")),
            "Playlist terminee.");
  EXPECT_EQ(debuts(), (std::vector<std::string>{"u1", "u2", "u9"}));
  for (auto& n : noms(sortie())) EXPECT_TRUE(n.ends_with(".mp4")) << n;

  EXPECT_EQ(aide::executer(relancer_video_playlist_echouee(etat_, "f1", "B")).erreur(), "Cette video n'est pas dans la liste des echecs.");
  EXPECT_EQ(*aide::executer(relancer_video_playlist_echouee(etat_, "f1", "F")), "Video relancee.");
  ASSERT_TRUE(attendre_record(etat_, [](PlaylistEnCours& p) {
    return p.en_telechargement.empty() && p.echecs.size() == 1 && p.echecs[0].playlist == "F";
  }));
  // Its own playlist's fresh start forgets it.
  EXPECT_EQ(aide::executer(raduveva_playlist(etat_, {}, reglages(), 1, "F")), "Playlist terminee.");
  EXPECT_TRUE(etat_.playlist.avec([](PlaylistEnCours& p) { return p.echecs.empty(); }));
}

// An attempt's failure whose final event lands a pause of the whole run (here from the
// event itself, the moment it went out): the video is listed among the failures as its event
// says, and the other video goes back to the queue.
TEST_F(Playlist, un_echec_au_moment_d_une_pause_reste_un_echec) {
  bac_.scenario("yt-dlp", ENTETE + R"([ "$url" = u1 ] && exit 1; exec sleep 60)");
  auto pause = std::make_shared<std::optional<Resultat<std::string>>>();
  auto m = std::make_shared<std::mutex>();
  definir_puits_evenements([this, pause, m](std::string_view nom, const std::string& charge) {
    if (nom != "playlist-progres" || !charge.starts_with(R"({"url":"u1",)") || charge.find(R"("echec":true)") == std::string::npos)
      return;
    auto r = aide::executer(pauser_playlist(etat_));
    std::lock_guard l(*m);
    *pause = std::move(r);
  });
  auto run = aide::lancer(raduveva_playlist(etat_, {video(1, "u1"), video(2, "u2")}, reglages(), 2));
  EXPECT_EQ(*run.get(), "Playlist en pause.");
  aide::Evenements apres;
  {
    std::lock_guard l(*m);
    ASSERT_TRUE(pause->has_value());
    EXPECT_EQ(**pause ? ***pause : (*pause)->erreur(), "Playlist en pause.");
  }
  etat_.playlist.avec([](PlaylistEnCours& p) {
    ASSERT_EQ(p.echecs.size(), 1u);
    EXPECT_EQ(p.echecs[0].video.url, "u1");
    EXPECT_EQ(indexes(p.a_traiter), std::vector<std::uint32_t>{2});
    EXPECT_EQ(p.etat, 1);
  });
  EXPECT_EQ(*aide::executer(relancer_video_playlist_echouee(etat_, "u1")), "Video relancee.");
  // The retry runs on its own: the test ends once its final event is out, not while its
  // routine still holds the test's state.
  ASSERT_TRUE(apres.attendre([](const auto& l) {
    return std::any_of(l.begin(), l.end(), [](auto& e) {
      return e.first == "playlist-progres" && e.second.starts_with(R"({"url":"u1",)") && e.second.find(R"("en_cours":false)") != std::string::npos;
    });
  }));
  ASSERT_TRUE(attendre_record(etat_, [](PlaylistEnCours& p) { return p.en_telechargement.empty(); }));
}

// The kept record as a restart reads it: the videos in progress go back where they came
// from, the run waits paused, and the job numbers move past the kept tags.
TEST(RecordPlaylist, relu_apres_un_redemarrage) {
  PlaylistEnCours p;
  p.playlist = "A";
  p.reglages = ReglagesPlaylist{{"720", "/s", "sponsor", "firefox", true, true}, true};
  const std::uint64_t loin = prochain_id_tache() + 1000;
  VideoATraiter attente = video(3, "u3");
  attente.tags = {"[playlist-720p-" + std::to_string(loin) + "]"};
  p.a_traiter = {attente};
  p.en_pause = {video(4, "u4")};
  p.echecs = {{video(5, "u5"), "B", ReglagesPlaylist{{"best", "/b", "", "", false, false}, false}}};
  auto en_cours = [&](const char* url, std::uint32_t i, const char* playlist, OrigineVideo o) {
    p.en_telechargement.push_back(VideoEnCours{123, video(i, url), 9, playlist, o, p.reglages});
  };
  en_cours("u1", 1, "A", OrigineVideo::run);
  en_cours("u2", 2, "A", OrigineVideo::run);
  en_cours("u6", 6, "A", OrigineVideo::continuee);
  en_cours("u7", 7, "B", OrigineVideo::relance);
  en_cours("u8", 8, "B", OrigineVideo::run);  // a run the record no longer holds
  const std::string texte = ecrire_json(record_playlist_json(p));

  aide::Bac bac;
  PlaylistState etat;
  etat.fichier = bac.racine() / "donnees" / "playlist-en-cours.json";
  etat.playlist.avec([&](PlaylistEnCours& r) { r = p; });
  enregistrer_record_playlist(etat);
  PlaylistState relu;
  relu.fichier = etat.fichier;
  charger_record_playlist(relu);
  EXPECT_GT(prochain_id_tache(), loin);
  relu.playlist.avec([&](PlaylistEnCours& r) {
    EXPECT_EQ(r.playlist, "A");
    EXPECT_EQ(r.etat, 1);
    EXPECT_EQ(indexes(r.a_traiter), (std::vector<std::uint32_t>{2, 1, 3}));
    EXPECT_EQ(r.a_traiter[2], attente);
    ASSERT_EQ(r.en_pause.size(), 2u);
    EXPECT_EQ(r.en_pause[1].url, "u6");
    EXPECT_TRUE(r.en_telechargement.empty());
    ASSERT_EQ(r.echecs.size(), 2u);
    EXPECT_EQ(r.echecs[1].video.url, "u7");
    EXPECT_EQ(r.echecs[0].reglages.dossier, "/b");
    EXPECT_EQ(r.echecs[1].playlist, "B");
    EXPECT_EQ(ecrire_json(record_playlist_json(PlaylistEnCours{r.a_traiter, {}, {}, {}, r.reglages, 0, ""})),
              ecrire_json(record_playlist_json(PlaylistEnCours{r.a_traiter, {}, {}, {}, p.reglages, 0, ""})));
  });
  // What is not a record reads as an empty one.
  for (const char* autre : {"", "[]", "{\"etat\":7,\"a_traiter\":[{\"url\":\"x\"}]}", "{"}) {
    aide::Bac::ecrire(etat.fichier, autre);
    charger_record_playlist(relu);
    EXPECT_TRUE(relu.playlist.avec([](PlaylistEnCours& r) { return r.a_traiter.empty() && r.etat == 0 && r.echecs.empty(); })) << autre;
  }
}

// A restart in the middle of a run, from the file the record is kept in: the failure is
// retried, and the video the restart stopped goes on with its partial file when resumed, or
// takes it away when it is removed or the run is cancelled.
TEST_F(Playlist, apres_un_redemarrage) {
  // Each start of a video adds a byte to its partial file; "libre" finishes it.
  bac_.scenario("yt-dlp", ENTETE + R"([ "$url" = f1 ] && exit 1; printf x >> "$base.mp4.part"
[ -f "$d/libre" ] && { mv "$base.mp4.part" "$base.mp4"; exit 0; }; exec sleep 60)");
  enum class Suite { reprise, retrait, annulation };
  for (Suite suite : {Suite::reprise, Suite::retrait, Suite::annulation}) {
    const auto s = static_cast<int>(suite);
    fs::remove_all(sortie());
    fs::create_directories(sortie());
    for (auto f : {"libre", "debuts"}) fs::remove(bac_.factices() / f);
    etat_.playlist.avec([](PlaylistEnCours& p) { p = PlaylistEnCours{}; });
    const fs::path fichier = bac_.racine() / ("record-" + std::to_string(s) + ".json");
    etat_.fichier = fichier;
    auto run = aide::lancer(raduveva_playlist(etat_, {video(1, "f1"), video(2, "u2"), video(3, "u3")}, reglages(), 1, "A"));
    ASSERT_TRUE(attendre_record(etat_, [&](PlaylistEnCours& p) { return p.echecs.size() == 1 && noms(sortie()).size() == 1; })) << s;
    // What the file holds as the application stops; the old run is then only put aside.
    const fs::path garde = bac_.racine() / "garde.json";
    fs::copy_file(fichier, garde, fs::copy_options::overwrite_existing);
    EXPECT_EQ(*aide::executer(pauser_playlist(etat_)), "Playlist en pause.");
    EXPECT_EQ(*run.get(), "Playlist en pause.");
    const std::string partiel = noms(sortie()).at(0);

    PlaylistState apres;
    apres.fichier = garde;
    charger_record_playlist(apres);
    if (suite == Suite::reprise) {
      const auto avant = finals("f1").size();
      EXPECT_EQ(*aide::executer(relancer_video_playlist_echouee(apres, "f1", "A")), "Video relancee.");
      ASSERT_TRUE(attendre_record(apres, [&](PlaylistEnCours& p) { return p.echecs.size() == 1 && finals("f1").size() > avant; }));
      EXPECT_EQ(finals("f1").back()["echec"], true);
      aide::Bac::ecrire(bac_.factices() / "libre", "");
      EXPECT_EQ(aide::executer(raduveva_playlist(apres, {video(1, "f1"), video(2, "u2"), video(3, "u3")}, reglages(), 1, "A")),
                "Playlist terminee.");
      auto n = noms(sortie());
      ASSERT_EQ(n.size(), 2u) << ::testing::PrintToString(n);
      EXPECT_EQ(n[0], partiel.substr(0, partiel.size() - 5));
      std::ifstream f(sortie() / n[0]);
      EXPECT_EQ(std::string(std::istreambuf_iterator<char>(f), {}), "xx");
      EXPECT_TRUE(n[1].starts_with("3 - ")) << n[1];
    } else if (suite == Suite::retrait) {
      EXPECT_EQ(aide::executer(retirer_video_playlist(apres, "u2")), "Video retiree de la file d'attente.");
      EXPECT_EQ(noms(sortie()), std::vector<std::string>{});
    } else {
      // A run paused as a whole has nothing in progress to report; its waiting videos' files go.
      EXPECT_EQ(aide::executer(annuler_playlist(apres)).erreur(), "Aucune playlist en cours.");
      EXPECT_EQ(noms(sortie()), std::vector<std::string>{});
      // The failure outlives the cancel, as the page keeps it.
      EXPECT_EQ(*aide::executer(relancer_video_playlist_echouee(apres, "f1", "A")), "Video relancee.");
      ASSERT_TRUE(attendre_record(apres, [](PlaylistEnCours& p) { return p.en_telechargement.empty(); }));
    }
  }
}
