#include "downloads/telechargement.hpp"

#include "common/lecteur_json.hpp"
#include "dossier_temporaire.hpp"
#include "downloads/informations.hpp"
#include "downloads/serveur_media.hpp"
#include "tools/chemins.hpp"
#include "tools/debits.hpp"
#include "tools/processus.hpp"
#include "tools/sondes.hpp"

#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

std::vector<std::string> noms(const fs::path& dossier) { return aide::noms_du_dossier(dossier); }

DemandeTelechargement video(const std::string& url, const std::string& qualite, const fs::path& dossier, std::uint64_t id) {
  DemandeTelechargement a;
  a.id = id;
  a.url = url;
  a.qualite = qualite;
  a.dossier = dossier.string();
  return a;
}

// Until the partial file holds bytes: on a loaded machine the first ones may be late.
void attendre_des_octets(const fs::path& partiel) {
  for (int i = 0; i < 400; ++i) {
    std::error_code e;
    if (fs::file_size(partiel, e) > 0 && !e) return;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
}

}  // namespace

TEST(FichiersTache, seuls_ceux_de_la_tache) {
  const std::vector<std::string> dossier = {
      "Clip [1080p].f137.mp4.part",   "Clip [1080p].f140.m4a.part", "Clip [1080p].f137.mp4.part-Frag3.part",
      "Clip [1080p].f137.mp4.ytdl",   "Clip [1080p].temp.mp4",      "Clip [1080p].f140.m4a",
      "Clip [1080p].mp4",             "Autre [1080p].f137.mp4.part", "Autre [1080p].mp4",
      "Clip [720p].mp4.part",         "Clip [1080p].fr.vtt.bak",
  };
  auto f = fichiers_de_la_tache(dossier, "/sortie/Clip [1080p].mp4", "[1080p]");
  EXPECT_EQ(f.a_supprimer, (std::vector<std::string>{"Clip [1080p].f137.mp4.part", "Clip [1080p].f140.m4a.part",
                                                    "Clip [1080p].f137.mp4.part-Frag3.part", "Clip [1080p].f137.mp4.ytdl",
                                                    "Clip [1080p].temp.mp4", "Clip [1080p].f140.m4a"}));
  EXPECT_EQ(f.termines, (std::vector<std::string>{"Clip [1080p].mp4"}));
}

// Which names of a folder may be a title's, as yt-dlp writes names: its punctuation dropped
// or replaced by look-alikes, its white space trimmed, its end cut, a number after it.
TEST(NomPossible, selon_les_noms_de_l_outil) {
  struct Cas { const char* nom; const char* titre; bool possible; } cas[] = {
      {"Clip de test [180p].mp4", "Clip de test", true},
      {"Clip de test (3) [180p].mp4.part", "Clip de test", true},
      {"Clip de test (2) [180p].mp4", "Clip de test (2)", true},
      {"Clip de [180p].f137.mp4", "Clip de test", true},
      {"Quoi\xEF\xBC\x9F Clip\xEF\xBC\x9A 12_30 \xE2\xA7\xB8 a\xEF\xBD\x9C" "b [180p].mp4", "Quoi? Clip: 12:30 / a|b", true},
      {"_Clip [180p].mp4", "-Clip", true},
      {"CLIP de Test [180p].mp4", "Clip de test", true},
      {"Caf\xC3\xA9 [180p].mp4", "Caf\xC3\xA9\xC2\xA0", true},
      {"\xEF\xBC\x9F\xEF\xBC\x9F [180p].mp4", "??", true},
      {"Autre clip [180p].mp4", "Clip de test", false},
      {"Clip de test [360p].mp4", "Clip de test", false},
      {"Clip de teste [180p].mp4", "Clip de test", false},
      {"Cafe [180p].mp4", "Caf\xC3\xA9", false},
  };
  for (const auto& c : cas) EXPECT_EQ(nom_possible(c.nom, "[180p]", c.titre), c.possible) << c.nom << " / " << c.titre;
}

TEST(Pause, sans_entree_ou_sans_pid) {
  aide::Bac bac;
  RaduvevaState etat;
  EXPECT_EQ(aide::executer(pause_raduveva(etat, 3)).erreur(), "Aucun telechargement en cours.");
  etat.processus.avec([](auto& t) { t[3] = ProcessusEnCours{"/d", "[n]", std::nullopt}; });
  EXPECT_EQ(*aide::executer(pause_raduveva(etat, 3)), "Telechargement en pause.");
}

// A pause removes its own job's empty work files only: every download of the same quality
// in the folder carries the same tag, and yt-dlp keeps a fragment download's ".part" empty
// until its first fragment comes. A job that has planned no name yet has written nothing.
TEST(Pause, ne_retire_que_les_fichiers_vides_de_la_tache) {
  aide::Bac bac;
  RaduvevaState etat;
  const fs::path d = bac.racine() / "sortie";
  fs::create_directories(d);
  ASSERT_TRUE(preparer_dossier_prive(dossier_impressions()));
  for (auto n : {"A [1080p].f140.m4a.part", "A [1080p].temp.mp4", "B [1080p].mp4.part", "B [1080p].f137.mp4.part-Frag1.part"})
    aide::Bac::ecrire(d / n, "");
  aide::Bac::ecrire(d / "A [1080p].f137.mp4.part", "octets");
  struct Cas { std::uint64_t id; const char* noms; } cas[] = {{7, "A [1080p].mp4"}, {8, ""}};
  for (const auto& c : cas) {
    aide::Bac::ecrire(fichier_noms(c.id), c.noms[0] ? (d / c.noms).string() + "\n" : "");
    const pid_t pid = fork();
    if (pid == 0) {
      setpgid(0, 0);
      pause();
      _exit(0);
    }
    setpgid(pid, pid);
    etat.processus.avec([&](auto& t) { t.insert_or_assign(c.id, ProcessusEnCours{d, "[1080p]", pid}); });
    EXPECT_EQ(*aide::executer(pause_raduveva(etat, c.id)), "Telechargement en pause.");
    waitpid(pid, nullptr, 0);
  }
  EXPECT_EQ(noms(d), (std::vector<std::string>{"A [1080p].f137.mp4.part", "B [1080p].f137.mp4.part-Frag1.part",
                                              "B [1080p].mp4.part"}));
}

TEST(Annulation, avant_demarrage_retenue_puis_job_sans_noms) {
  aide::Bac bac;
  RaduvevaState etat;
  EXPECT_EQ(aide::executer(cancel_raduveva(etat, 4)), "Telechargement pas encore demarre - sera annule des qu'il commence.");
  EXPECT_TRUE(etat.annulations_anticipees.avec([](auto& s) { return s.count(4) == 1; }));

  // A job that notes no planned name (a toolbox job): the tag alone, one match per step.
  fs::path d = bac.racine() / "sortie";
  fs::create_directories(d);
  for (auto n : {"Clip [1080p].f137.mp4.part", "Clip [1080p].f140.m4a.part", "x [1080p].PART"}) aide::Bac::ecrire(d / n, "");
  aide::Bac::ecrire(bac.factices() / "ffmpeg.erreur", "Invalid data found\n");
  etat.processus.avec([&](auto& t) { t[5] = ProcessusEnCours{d, "[1080p]", std::nullopt}; });
  EXPECT_EQ(aide::executer(cancel_raduveva(etat, 5)), "Telechargement annule (1 fichier(s) partiel(s) supprime(s)).");
  EXPECT_EQ(noms(d), (std::vector<std::string>{"Clip [1080p].f137.mp4.part", "Clip [1080p].f140.m4a.part"}));
  EXPECT_EQ(bac.arguments("ffmpeg"), (std::vector<std::string>{"-v", "error", "-i", (d / "x [1080p].PART").string(), "-f", "null", "-"}));
  etat.processus.avec([&](auto& t) { t[6] = ProcessusEnCours{bac.racine() / "absent", "[1080p]", std::nullopt}; });
  EXPECT_EQ(aide::executer(cancel_raduveva(etat, 6)), "Telechargement annule (0 fichier(s) partiel(s) supprime(s)).");
}

// What a failed run tells: the tool's last error line, the runner's text when there is none
// or when the run was killed.
TEST(EchecOutil, ligne_retenue_et_texte_rendu) {
  struct Ligne { OutilTache outil; const char* ligne; bool erreur; } lignes[] = {
      {OutilTache::yt_dlp, "ERROR: [generic] Unable to download webpage: HTTP Error 404: Not Found", true},
      {OutilTache::yt_dlp, "WARNING: [generic] Falling back on generic information extractor", false},
      {OutilTache::yt_dlp, "[download] Got error: ERROR: nothing", false},
      {OutilTache::ffmpeg, "/s/clip [360p-1s-3s].mp4.part: Is a directory", true},
      {OutilTache::ffmpeg, "Error closing file /s/x.mp4: No space left on device", true},
      {OutilTache::ffmpeg, "[libx264 @ 0x55d0] ratecontrol_init: can't open stats file", true},
      {OutilTache::ffmpeg, "Conversion failed!", false},
      {OutilTache::ffmpeg, "frame=  250 fps=0.0 q=-1.0 Lsize=     561kB time=00:00:10.00 bitrate= 459.5kbits/s", false},
      {OutilTache::ffmpeg, "video:460kB audio:0kB subtitle:0kB other streams:0kB global headers:0kB muxing overhead: unknown", false},
      {OutilTache::ffmpeg, "[libx264 @ 0x55d0] kb/s:765.11", false},
      {OutilTache::ffmpeg, "Input #0, mov,mp4,m4a,3gp,3g2,mj2, from 'x.webm':", false},
  };
  for (auto& l : lignes) EXPECT_EQ(est_ligne_erreur(l.outil, l.ligne), l.erreur) << l.ligne;

  std::string longue;
  while (longue.size() < 600) longue += "\xE6\x97\xA5";
  struct Texte { std::string runner, ligne, attendu; } textes[] = {
      {texte_quitte_en_erreur(1), "ERROR: x", "ERROR: x"},
      {texte_quitte_en_erreur(2), "", texte_quitte_en_erreur(2)},
      {texte_quitte_en_erreur(CODE_TUE), "ERROR: x", texte_quitte_en_erreur(CODE_TUE)},
      {"Telechargement annule.", "ERROR: x", "Telechargement annule."},
      {"Erreur d'execution : y", "ERROR: x", "Erreur d'execution : y"},
      {texte_quitte_en_erreur(1), "  ERROR: a\t", "ERROR: a"},
      {texte_quitte_en_erreur(1), longue, longue.substr(0, 498)},
  };
  for (auto& t : textes) EXPECT_EQ(texte_echec(t.runner, t.ligne), t.attendu) << t.runner << " / " << t.ligne;
}

// The real tools against the loopback server.
class Reel : public ::testing::Test {
 protected:
  Reel() : serveur_(aide::ServeurMedia::instance()), bac_(aide::VRAIS) { fs::create_directories(sortie()); }
  fs::path sortie() const { return bac_.racine() / "Vidéos"; }
  // The server first: its media folder must not live in the test's temporary folder.
  aide::ServeurMedia& serveur_;
  aide::Bac bac_;
  RaduvevaState etat_;
};

TEST_F(Reel, informations_et_estimations) {
  auto r = aide::executer(fetch_info(serveur_.adresse("/video.html"), ""));
  ASSERT_TRUE(r.ok()) << r.erreur();
  EXPECT_EQ(ecrire_json(*r),
            R"({"title":"Clip de test","thumbnail":")" + serveur_.adresse("/cover.jpg") +
                R"(","duration":10.0,"extractor":"Generic","qualities":[{"value":"best","label":"Meilleure qualite"},)"
                R"({"value":"360","label":"360p"},{"value":"180","label":"180p"},)"
                R"({"value":"audio","label":"Audio (MP3) - Automatique"},{"value":"audio-320","label":"Audio (MP3) - 320 kbps"},)"
                R"({"value":"audio-256","label":"Audio (MP3) - 256 kbps"}],"has_chapters":false,"artist":"Testeur","ext":"mp4"})");
  EXPECT_EQ(aide::executer(taille_pour_qualite(serveur_.adresse("/lecteur.html"), "1080", "")),
            fs::file_size(serveur_.media() / "clip.mp4"));
  EXPECT_EQ(aide::executer(taille_pour_qualite(serveur_.adresse("/lecteur.html"), "144", "")),
            fs::file_size(serveur_.media() / "clip_144.mp4"));
}

TEST_F(Reel, lien_en_option_jamais_lu_comme_option) {
  fs::path temoin = bac_.racine() / "temoin";
  std::string lien = "--exec=touch " + temoin.string();
  EXPECT_FALSE(aide::executer(fetch_info(lien, "")).ok());
  auto r = aide::executer(raduveva_video(etat_, video(lien + " " + serveur_.adresse("/clip.mp4"), "best", sortie(), 1)));
  EXPECT_FALSE(r.ok());
  EXPECT_FALSE(fs::exists(temoin));
}

TEST_F(Reel, telechargement_titre_force_et_audio) {
  aide::Evenements ev;
  auto a = video(serveur_.adresse("/video.html"), "360", sortie(), 11);
  a.titre_force = "  Mon 100% clip  ";
  auto r = aide::executer(raduveva_video(etat_, a));
  std::string journal;
  for (auto& e : ev.tous()) journal += e.second + "\n";
  ASSERT_TRUE(r.ok()) << r.erreur() << journal;
  const std::string chemin = (sortie() / "Mon 100% clip [360p].mp4").string();
  EXPECT_EQ(ecrire_json(*r), R"({"id":11,"message":"Telechargement termine.","chemin":")" + chemin +
                                 R"(","qualite_reelle":"360p"})");
  EXPECT_TRUE(ev.attendre([](const auto& l) {
    return std::any_of(l.begin(), l.end(), [](auto& e) { return e.first == "telechargement-progres"; });
  }));
  auto titre = aide::executer(executer_capture(chemin_ffprobe(), {"-v", "error", "-show_entries", "format_tags=title",
                                                                  "-of", "default=nw=1:nk=1", chemin},
                                               EnvironnementEnfant::herite));
  EXPECT_EQ(titre->sortie, "Mon 100% clip\n");

  r = aide::executer(raduveva_video(etat_, video(serveur_.adresse("/video.html"), "audio-320", sortie(), 12)));
  ASSERT_TRUE(r.ok()) << r.erreur();
  EXPECT_EQ((*r)["chemin"], (sortie() / "Clip de test [audio-320k].mp3").string());
  auto flux = aide::executer(executer_capture(chemin_ffprobe(), {"-v", "error", "-show_entries", "stream=codec_name",
                                                                 "-of", "csv=p=0", (*r)["chemin"].get<std::string>()},
                                              EnvironnementEnfant::herite));
  EXPECT_EQ(flux->sortie, "mp3\nmjpeg\n");
  EXPECT_EQ(noms(sortie()), (std::vector<std::string>{"Clip de test [audio-320k].mp3", "Mon 100% clip [360p].mp4"}));
  EXPECT_TRUE(etat_.processus.avec([](auto& t) { return t.empty(); }));
}

TEST_F(Reel, taille_refusee_coupe_et_deux_passes) {
  const std::string lien = serveur_.adresse("/lecteur.html");
  auto a = video(lien, "1080", sortie(), 21);
  a.taille_mo = 5.0;
  auto r = aide::executer(raduveva_video(etat_, a));
  EXPECT_EQ(r.erreur(), "La taille visee (5 Mo) doit etre strictement inferieure a la taille reelle a cette qualite "
                        "(environ " + taille_lisible(fs::file_size(serveur_.media() / "clip.mp4")) +
                        "). Entrez une taille plus petite.");
  EXPECT_TRUE(noms(sortie()).empty());

  a = video(lien, "1080", sortie(), 22);
  a.debut = 2.0;
  a.fin = 8.0;
  r = aide::executer(raduveva_video(etat_, a));
  ASSERT_TRUE(r.ok()) << r.erreur();
  EXPECT_EQ((*r)["message"], "Telechargement et traitement termines.");
  EXPECT_EQ((*r)["chemin"], (sortie() / "Clip lecteur [1080p-2s-8s].mp4").string());
  EXPECT_EQ((*r)["qualite_reelle"], "240p");

  a = video(lien, "1080", sortie(), 23);
  a.taille_mo = 0.3;
  a.double_passage = true;
  r = aide::executer(raduveva_video(etat_, a));
  ASSERT_TRUE(r.ok()) << r.erreur();
  EXPECT_EQ((*r)["chemin"], (sortie() / "Clip lecteur [1080p-0Mo-2passes].mp4").string());
  EXPECT_EQ(noms(sortie()), (std::vector<std::string>{"Clip lecteur [1080p-0Mo-2passes].mp4", "Clip lecteur [1080p-2s-8s].mp4"}));
  EXPECT_TRUE(noms(dossier_decoupe()).empty());
  auto duree = aide::executer(duree_ffprobe((sortie() / "Clip lecteur [1080p-2s-8s].mp4").string()));
  ASSERT_TRUE(duree.has_value());
  EXPECT_NEAR(*duree, 6.0, 0.6);
}

// Web video often starts its first frame a little after 0 s; both passes must agree on it.
TEST_F(Reel, deux_passes_sur_une_video_qui_ne_commence_pas_a_zero) {
  const fs::path source = serveur_.media() / "decale.mp4";
  ASSERT_EQ(aide::video_decalee(source), "");
  auto a = video(serveur_.adresse("/decale.mp4"), "1080", sortie(), 24);
  a.taille_mo = 0.4;
  a.duree_calcul = 10.0;
  a.double_passage = true;
  auto r = aide::executer(raduveva_video(etat_, a));
  ASSERT_TRUE(r.ok()) << r.erreur();
  EXPECT_EQ((*r)["message"], "Telechargement et traitement termines.");
  const fs::path resultat = sortie() / "decale [1080p-0Mo-2passes].mp4";
  EXPECT_EQ((*r)["chemin"], resultat.string());
  EXPECT_NEAR(static_cast<double>(fs::file_size(resultat)), 0.4 * 1048576.0, 0.4 * 1048576.0 * 0.05);
  EXPECT_TRUE(noms(dossier_decoupe()).empty());
}

TEST_F(Reel, annulation_ne_supprime_que_les_fichiers_de_la_tache) {
  aide::Evenements ev;
  // Another download with the same tag in the same folder.
  const fs::path autre = sortie() / "Autre [meilleure-qualite].mp4.part";
  aide::Bac::ecrire(autre, "x");
  auto futur = aide::lancer(raduveva_video(etat_, video(serveur_.adresse("/lent/clip.mp4"), "best", sortie(), 31)));
  ASSERT_TRUE(ev.attendre([](const auto& l) {
    return std::any_of(l.begin(), l.end(), [](auto& e) { return e.first == "telechargement-progres"; });
  }));
  EXPECT_EQ(aide::executer(cancel_raduveva(etat_, 31)), "Telechargement annule (1 fichier(s) partiel(s) supprime(s)).");
  EXPECT_EQ(futur.get()->erreur(), "Le process a quitte avec une erreur (code 137).");
  EXPECT_EQ(noms(sortie()), (std::vector<std::string>{"Autre [meilleure-qualite].mp4.part"}));
  EXPECT_FALSE(fs::exists(fichier_noms(31)));
}

TEST_F(Reel, pause_puis_reprise_depuis_le_fichier_partiel) {
  aide::Evenements ev;
  const std::string lien = serveur_.adresse("/lent/clip.mp4");
  auto futur = aide::lancer(raduveva_video(etat_, video(lien, "best", sortie(), 41)));
  ASSERT_TRUE(ev.attendre([](const auto& l) {
    return std::any_of(l.begin(), l.end(), [](auto& e) { return e.first == "telechargement-progres"; });
  }));
  // The resume is only visible once the partial file holds bytes: on a loaded machine the
  // first progress line can come before anything is written.
  const fs::path partiel = sortie() / "clip [meilleure-qualite].mp4.part";
  for (int i = 0; i < 200; ++i) {
    std::error_code e;
    if (fs::file_size(partiel, e) > 0 && !e) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  EXPECT_EQ(*aide::executer(pause_raduveva(etat_, 41)), "Telechargement en pause.");
  EXPECT_EQ(futur.get()->erreur(), "Le process a quitte avec une erreur (code 137).");
  EXPECT_EQ(noms(sortie()), (std::vector<std::string>{"clip [meilleure-qualite].mp4.part"}));
  // The paused job keeps its entry, without a process: a second pause kills nothing.
  EXPECT_EQ(*aide::executer(pause_raduveva(etat_, 41)), "Telechargement en pause.");

  // The new attempt writes the same names and asks the server for the rest only.
  auto suite = video(lien, "best", sortie(), 42);
  suite.reprise = true;
  auto r = aide::executer(raduveva_video(etat_, suite));
  ASSERT_TRUE(r.ok()) << r.erreur();
  EXPECT_EQ(noms(sortie()), (std::vector<std::string>{"clip [meilleure-qualite].mp4"}));
  EXPECT_EQ((*r)["qualite_reelle"], "240p");
  auto journal = aide::executer(serveur_.journal());
  auto requetes = *analyser_json(journal->sortie);
  bool reprise = false;
  for (const auto& q : requetes)
    if (q[0] == "/lent/clip.mp4" && q[1].is_string() && q[1].get<std::string>() != "bytes=0-") reprise = true;
  EXPECT_TRUE(reprise) << journal->sortie;
}

// A paused download is cancelled as a running one is: its partial file goes, the cancel
// text answers, and nothing of it stays in the state.
TEST_F(Reel, pause_puis_annulation_supprime_le_fichier_partiel) {
  aide::Evenements ev;
  auto futur = aide::lancer(raduveva_video(etat_, video(serveur_.adresse("/lent/clip.mp4"), "best", sortie(), 43)));
  const fs::path partiel = sortie() / "clip [meilleure-qualite].mp4.part";
  attendre_des_octets(partiel);
  ASSERT_GT(fs::file_size(partiel), 0u);
  EXPECT_EQ(*aide::executer(pause_raduveva(etat_, 43)), "Telechargement en pause.");
  EXPECT_EQ(futur.get()->erreur(), "Le process a quitte avec une erreur (code 137).");
  ASSERT_TRUE(fs::exists(partiel));
  EXPECT_EQ(aide::executer(cancel_raduveva(etat_, 43)), "Telechargement annule (1 fichier(s) partiel(s) supprime(s)).");
  EXPECT_TRUE(noms(sortie()).empty());
  EXPECT_FALSE(etat_.annulations_anticipees.avec([](auto& s) { return s.contains(43); }));
  EXPECT_FALSE(etat_.processus.avec([](auto& t) { return t.contains(43); }));
}

// A cut into a folder that does not exist yet: the worker makes it before ffmpeg writes there.
// After a restart no job knows the paused entry: its request names its partial file again,
// and another download's file with the same tag stays.
TEST_F(Reel, entree_restauree_en_pause_annulee_par_sa_demande) {
  const std::string lien = serveur_.adresse("/lent/clip.mp4");
  auto futur = aide::lancer(raduveva_video(etat_, video(lien, "best", sortie(), 44)));
  const fs::path partiel = sortie() / "clip [meilleure-qualite].mp4.part";
  attendre_des_octets(partiel);
  ASSERT_GT(fs::file_size(partiel), 0u);
  EXPECT_EQ(*aide::executer(pause_raduveva(etat_, 44)), "Telechargement en pause.");
  EXPECT_EQ(futur.get()->erreur(), "Le process a quitte avec une erreur (code 137).");
  aide::Bac::ecrire(sortie() / "Autre [meilleure-qualite].mp4.part", "x");

  RaduvevaState apres_redemarrage;
  EXPECT_EQ(aide::executer(annuler_entree_restauree(apres_redemarrage, video(lien, "best", sortie(), 1))),
            "Telechargement annule (1 fichier(s) partiel(s) supprime(s)).");
  EXPECT_EQ(noms(sortie()), (std::vector<std::string>{"Autre [meilleure-qualite].mp4.part"}));
  // A link that gives no name removes nothing.
  EXPECT_EQ(aide::executer(annuler_entree_restauree(apres_redemarrage, video(serveur_.adresse("/absent"), "best", sortie(), 2))),
            "Telechargement annule (0 fichier(s) partiel(s) supprime(s)).");
  EXPECT_EQ(noms(sortie()), (std::vector<std::string>{"Autre [meilleure-qualite].mp4.part"}));
}

// Two videos of one title with the same settings never share a name, the later ones one after
// the other or at once; the same video asked again finds its file.
TEST_F(Reel, videos_au_meme_titre_numerotees) {
  auto telecharger = [&](const std::string& chemin, std::uint64_t id) {
    auto r = aide::executer(raduveva_video(etat_, video(serveur_.adresse(chemin), "180", sortie(), id)));
    EXPECT_TRUE(r.ok()) << r.erreur();
    return r.ok() ? (*r)["chemin"].get<std::string>() : std::string();
  };
  const auto nom = [&](const std::string& n) { return (sortie() / n).string(); };
  EXPECT_EQ(telecharger("/video.html", 51), nom("Clip de test [180p].mp4"));
  EXPECT_EQ(telecharger("/video.html?autre=1", 52), nom("Clip de test (2) [180p].mp4"));
  EXPECT_EQ(telecharger("/video.html", 53), nom("Clip de test [180p].mp4"));
  auto a = aide::lancer(raduveva_video(etat_, video(serveur_.adresse("/video.html?autre=2"), "180", sortie(), 54)));
  auto b = aide::lancer(raduveva_video(etat_, video(serveur_.adresse("/video.html?autre=3"), "180", sortie(), 55)));
  auto ra = a.get(), rb = b.get();
  ASSERT_TRUE(ra->ok() && rb->ok());
  std::vector<std::string> chemins{(**ra)["chemin"], (**rb)["chemin"]};
  std::sort(chemins.begin(), chemins.end());
  EXPECT_EQ(chemins, (std::vector<std::string>{nom("Clip de test (3) [180p].mp4"), nom("Clip de test (4) [180p].mp4")}));
  EXPECT_EQ(noms(sortie()), (std::vector<std::string>{"Clip de test (2) [180p].mp4", "Clip de test (3) [180p].mp4",
                                                      "Clip de test (4) [180p].mp4", "Clip de test [180p].mp4"}));
  // A first run leaves the partial file of a name to the video that wrote it.
  aide::Bac::ecrire(sortie() / "Clip de test (5) [180p].mp4.part", "x");
  EXPECT_EQ(telecharger("/video.html?autre=4", 56), nom("Clip de test (6) [180p].mp4"));
  EXPECT_TRUE(fs::exists(sortie() / "Clip de test (5) [180p].mp4.part"));
}

// A download whose title the page read asks yt-dlp nothing more when no name of the folder
// can be that title's; a name that may be, or no title, keeps the question.
TEST_F(Reel, titre_connu_sans_nom_possible_epargne_la_question) {
  const auto lectures_de_la_page = [&] {
    auto journal = aide::executer(serveur_.journal());
    auto requetes = *analyser_json(journal->sortie);
    return std::count_if(requetes.begin(), requetes.end(), [](const Json& q) { return q[0] == "/video.html"; });
  };
  aide::Bac::ecrire(sortie() / "Autre clip [180p].mp4", "x");
  struct Cas { std::optional<std::string> titre; const char* present; long lectures; } cas[] = {
      {"Clip de test", nullptr, 1},
      {std::nullopt, nullptr, 2},
      {"Clip de test", "Clip de test (7) [180p].mp4", 2},
  };
  std::uint64_t id = 91;
  for (const auto& c : cas) {
    fs::remove(sortie() / "Clip de test [180p].mp4");
    if (c.present) aide::Bac::ecrire(sortie() / c.present, "x");
    auto a = video(serveur_.adresse("/video.html"), "180", sortie(), id++);
    a.titre_info = c.titre;
    const auto avant = lectures_de_la_page();
    auto r = aide::executer(raduveva_video(etat_, a));
    ASSERT_TRUE(r.ok()) << r.erreur();
    EXPECT_EQ((*r)["chemin"], (sortie() / "Clip de test [180p].mp4").string());
    EXPECT_EQ(lectures_de_la_page() - avant, c.lectures) << (c.present ? c.present : "") << " " << c.titre.has_value();
  }
}

// Cut and target-size downloads of one title are numbered as plain ones: a later one never
// replaces an earlier file, two at once take a number each.
TEST_F(Reel, coupes_au_meme_titre_numerotees) {
  auto coupe = [&](const std::string& chemin, std::uint64_t id) {
    auto a = video(serveur_.adresse(chemin), "360", sortie(), id);
    a.debut = 1.0;
    a.fin = 3.0;
    return a;
  };
  auto chemin = [](const Resultat<Json>& r) { return r.ok() ? r->at("chemin").get<std::string>() : r.erreur(); };
  const auto nom = [&](const std::string& n) { return (sortie() / n).string(); };
  EXPECT_EQ(chemin(aide::executer(raduveva_video(etat_, coupe("/clip.mp4", 61)))), nom("clip [360p-1s-3s].mp4"));
  EXPECT_EQ(chemin(aide::executer(raduveva_video(etat_, coupe("/clip.mp4?autre=1", 62)))), nom("clip (2) [360p-1s-3s].mp4"));
  auto a = aide::lancer(raduveva_video(etat_, coupe("/lent/clip.mp4?autre=2", 63)));
  auto b = aide::lancer(raduveva_video(etat_, coupe("/lent/clip.mp4?autre=3", 64)));
  std::vector<std::string> chemins{chemin(*a.get()), chemin(*b.get())};
  std::sort(chemins.begin(), chemins.end());
  EXPECT_EQ(chemins, (std::vector<std::string>{nom("clip (3) [360p-1s-3s].mp4"), nom("clip (4) [360p-1s-3s].mp4")}));

  // Another video's file under the name a target size would give.
  aide::Bac::ecrire(sortie() / "clip [360p-0Mo].mp4", "autre");
  auto t = video(serveur_.adresse("/clip.mp4"), "360", sortie(), 65);
  t.taille_mo = 0.2;
  EXPECT_EQ(chemin(aide::executer(raduveva_video(etat_, t))), nom("clip (2) [360p-0Mo].mp4"));
  EXPECT_EQ(lire_fichier_test(sortie() / "clip [360p-0Mo].mp4"), "autre");
  EXPECT_EQ(noms(sortie()).size(), 6u);
  EXPECT_TRUE(noms(dossier_decoupe()).empty());
}

// Three downloads of one title stopped by a pause or by the quit, after a restart: each
// resumed entry takes its own partial file back, the later-numbered one first, and a
// cancelled one removes its own.
TEST_F(Reel, reprises_apres_redemarrage_chacune_son_fichier) {
  const std::string a = serveur_.adresse("/lent/clip.mp4?a=1"), b = serveur_.adresse("/lent/clip.mp4?b=1"),
                    c = serveur_.adresse("/lent/clip.mp4?c=1");
  struct Arret { std::string lien; std::uint64_t id; const char* partiel; bool quitte; } arrets[] = {
      {a, 71, "clip [meilleure-qualite].mp4.part", false}, {b, 72, "clip (2) [meilleure-qualite].mp4.part", true},
      {c, 73, "clip (3) [meilleure-qualite].mp4.part", false}};
  for (const auto& p : arrets) {
    auto futur = aide::lancer(raduveva_video(etat_, video(p.lien, "best", sortie(), p.id)));
    attendre_des_octets(sortie() / p.partiel);
    ASSERT_GT(fs::file_size(sortie() / p.partiel), 0u) << p.partiel;
    if (p.quitte) EXPECT_TRUE(tuer_arbre(etat_, p.id));
    else EXPECT_EQ(*aide::executer(pause_raduveva(etat_, p.id)), "Telechargement en pause.");
    EXPECT_FALSE(futur.get()->ok());
  }
  RaduvevaState apres_redemarrage;
  EXPECT_EQ(aide::executer(annuler_entree_restauree(apres_redemarrage, video(b, "best", sortie(), 1))),
            "Telechargement annule (1 fichier(s) partiel(s) supprime(s)).");
  EXPECT_FALSE(fs::exists(sortie() / "clip (2) [meilleure-qualite].mp4.part"));
  struct Reprise { std::string lien; std::uint64_t id; const char* fichier; } reprises[] = {
      {c, 2, "clip (3) [meilleure-qualite].mp4"}, {a, 3, "clip [meilleure-qualite].mp4"}};
  for (const auto& r : reprises) {
    auto d = video(r.lien, "best", sortie(), r.id);
    d.reprise = true;
    auto fin = aide::executer(raduveva_video(apres_redemarrage, d));
    ASSERT_TRUE(fin.ok()) << fin.erreur();
    EXPECT_EQ((*fin)["chemin"], (sortie() / r.fichier).string());
  }
  EXPECT_EQ(noms(sortie()), (std::vector<std::string>{"clip (3) [meilleure-qualite].mp4", "clip [meilleure-qualite].mp4"}));
  // Their records go with them.
  const auto impressions = noms(dossier_impressions());
  EXPECT_TRUE(std::none_of(impressions.begin(), impressions.end(), [](const std::string& n) { return n.starts_with("nom-"); }));
}

TEST_F(Reel, coupe_dans_un_dossier_absent) {
  const fs::path dossier = bac_.racine() / "neuf" / "T\xC3\xA9l\xC3\xA9" "chargements";
  auto a = video(serveur_.adresse("/clip.mp4"), "360", dossier, 44);
  a.debut = 1.0;
  a.fin = 3.0;
  auto r = aide::executer(raduveva_video(etat_, a));
  ASSERT_TRUE(r.ok()) << r.erreur();
  EXPECT_EQ(noms(dossier), (std::vector<std::string>{"clip [360p-1s-3s].mp4"}));

  // A folder that cannot be made: the worker says so before any download.
  aide::Bac::ecrire(bac_.racine() / "fichier", "x");
  a = video(serveur_.adresse("/clip.mp4"), "360", bac_.racine() / "fichier" / "sous", 45);
  a.debut = 1.0;
  a.fin = 3.0;
  EXPECT_EQ(aide::executer(raduveva_video(etat_, a)).erreur(),
            "Impossible de creer le dossier de destination : Not a directory (os error 20)");
}

// A title longer than a name allows, from the page: cut by bytes so that every name the tools
// write fits, its partial files included.
TEST_F(Reel, titre_long_non_latin_coupe_en_octets) {
  std::string titre;
  while (titre.size() < 252) titre += "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E";  // 84 CJK characters
  titre += " a?b";
  const std::string page = "<!doctype html><html><head><title>x</title><script type=\"application/ld+json\">"
                           R"({"@context":"https://schema.org","@type":"VideoObject","name":")" + titre +
                           R"(","duration":"PT10S","contentUrl":")" + serveur_.adresse("/clip.mp4") +
                           R"("}</script></head><body>v</body></html>)";
  aide::Bac::ecrire(serveur_.media() / "titre-long.html", page);
  auto r = aide::executer(raduveva_video(etat_, video(serveur_.adresse("/titre-long.html"), "best", sortie(), 46)));
  ASSERT_TRUE(r.ok()) << r.erreur();
  const auto n = noms(sortie());
  ASSERT_EQ(n.size(), 1u);
  // 255 bytes less the tag, its space and the tools' reserve: 171 bytes, 57 characters.
  EXPECT_EQ(n[0], titre.substr(0, 171) + " [meilleure-qualite].mp4");
}

// A download whose media is missing, and a cut whose ffmpeg cannot write its work file: each
// fails with what the tool said.
TEST_F(Reel, echecs_avec_la_cause_de_l_outil) {
  const std::string page = "<!doctype html><html><head><title>x</title><script type=\"application/ld+json\">"
                           R"({"@context":"https://schema.org","@type":"VideoObject","name":"Perdu","duration":"PT10S",)"
                           R"("contentUrl":")" + serveur_.adresse("/absent.mp4") + R"("}</script></head><body>v</body></html>)";
  aide::Bac::ecrire(serveur_.media() / "perdu.html", page);
  auto r = aide::executer(raduveva_video(etat_, video(serveur_.adresse("/perdu.html"), "best", sortie(), 47)));
  ASSERT_FALSE(r.ok());
  EXPECT_TRUE(r.erreur().starts_with("ERROR: ") && r.erreur().find("HTTP Error 404: Not Found") != std::string::npos)
      << r.erreur();

  // A work file ffmpeg cannot write, under the name of a resumed entry: a first run would
  // leave that name to whoever holds it.
  const fs::path travail = sortie() / "clip [360p-1s-3s].mp4.part";
  fs::create_directories(travail);
  auto a = video(serveur_.adresse("/clip.mp4"), "360", sortie(), 48);
  a.debut = 1.0;
  a.fin = 3.0;
  a.reprise = true;
  EXPECT_EQ(aide::executer(raduveva_video(etat_, a)).erreur(), travail.string() + ": Is a directory");
}

// Chapters split from a video whose title and chapter titles are longer than a name allows:
// every chapter's name fits.
TEST_F(Reel, chapitres_aux_titres_longs_coupes_en_octets) {
  std::string cjk;
  while (cjk.size() < 252) cjk += "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E";
  const std::string questions(120, '?');
  const std::string page =
      "<!doctype html><html><head><title>x</title><script type=\"application/ld+json\">"
      R"({"@context":"https://schema.org","@type":"VideoObject","name":")" + cjk + R"(","duration":"PT10S","contentUrl":")" +
      serveur_.adresse("/clip.mp4") + R"(","hasPart":[{"@type":"Clip","name":")" + cjk +
      R"(","startOffset":0,"endOffset":5},{"@type":"Clip","name":")" + questions +
      R"(","startOffset":5,"endOffset":10}]}</script></head><body>v</body></html>)";
  aide::Bac::ecrire(serveur_.media() / "chapitres.html", page);
  auto a = video(serveur_.adresse("/chapitres.html"), "best", sortie(), 49);
  a.decoupe_chapitres = true;
  auto r = aide::executer(raduveva_video(etat_, a));
  ASSERT_TRUE(r.ok()) << r.erreur();
  // 255 bytes less the reserve, the tag and " - 001 - ": 162, a third to the title (54
  // bytes, 18 characters), a third of the rest to the chapter (36 bytes: 12 characters, or
  // 36 "?" that the name writes as three-byte "？").
  std::string pleine;
  for (int i = 0; i < 36; ++i) pleine += "\xEF\xBC\x9F";
  const std::string tag = " [meilleure-qualite]";
  EXPECT_EQ(noms(sortie()), (std::vector<std::string>{cjk.substr(0, 54) + tag + " - 001 - " + cjk.substr(0, 36) + ".mp4",
                                                      cjk.substr(0, 54) + tag + " - 002 - " + pleine + ".mp4",
                                                      cjk.substr(0, 171) + tag + ".mp4"}));
}

namespace {
// A stub yt-dlp: "-J" answers the estimate; a download writes a 1 MiB file named by its
// template and reports it in its print file.
const char* YT_DLP_FACTICE = R"(
for a in "$@"; do [ "$a" = -J ] && { echo '{"requested_downloads":[{"filesize":4194304}]}'; exit 0; }; done
prev=; for a in "$@"; do
  [ "$prev" = -o ] && modele="$a"; [ "$prev" = after_move:filepath ] && impression="$a"; prev="$a"; done
f=$(printf '%s' "$modele" | sed -E 's/%\(titre_nom\)\.[0-9]+B/Titre/'); f="${f//%(ext)s/webm}"
head -c 1048576 /dev/zero > "$f"; echo "$f" > "$impression"
)";
}  // namespace

// The stub tools, the stub yt-dlp above and an output folder.
class Traitement : public ::testing::Test {
 protected:
  Traitement() {
    fs::create_directories(sortie());
    bac_.scenario("yt-dlp", YT_DLP_FACTICE);
  }
  fs::path sortie() const { return bac_.racine() / "sortie"; }
  aide::Bac bac_;
  aide::Evenements ev_;
  RaduvevaState etat_;
};

TEST_F(Traitement, coupe_precise_ligne_ffmpeg_entiere) {
  // The duration probe answers 100 s; the final run writes its work file.
  bac_.scenario("ffprobe", "for a in \"$@\"; do [ \"$a\" = format=duration ] && echo 100.0; done; exit 0\n");
  bac_.scenario("ffmpeg", "for a in \"$@\"; do last=\"$a\"; done; echo x > \"$last\"\n");
  DemandeTelechargement a = video("https://v.test/w?v=1", "1080", sortie(), 51);
  a.debut = 10.0;
  a.fin = 75.5;
  a.precis = true;
  auto r = aide::executer(raduveva_video(etat_, a));
  ASSERT_TRUE(r.ok()) << r.erreur();
  const std::string temporaire = (dossier_decoupe() / "Titre [decoupe-temp-1080p-10s-75s-precis].webm").string();
  const std::string resultat = (sortie() / "Titre [1080p-10s-75s-precis].mp4").string();
  // 1 MiB over 100 s: 81 kbit/s in all, the video floor of 64 and 128 for the sound.
  std::vector<std::string> attendu{"-y", "-ss", "10", "-to", "75.5", "-i", temporaire};
  for (auto& x : arguments_encodage_rapide("1080", DebitsCibles{64, 128})) attendu.push_back(x);
  for (auto x : {"-f", "mp4"}) attendu.push_back(x);
  attendu.push_back(resultat + ".part");
  EXPECT_EQ(bac_.arguments("ffmpeg"), attendu);
  EXPECT_EQ(ecrire_json(*r), R"({"id":51,"message":"Telechargement et traitement termines.","chemin":")" + resultat +
                                 R"(","qualite_reelle":null})");
  EXPECT_FALSE(fs::exists(temporaire));
  EXPECT_EQ(noms(sortie()), (std::vector<std::string>{"Titre [1080p-10s-75s-precis].mp4"}));

  // A download that reports no file: the worker stops before ffmpeg.
  bac_.scenario("yt-dlp", "for a in \"$@\"; do [ \"$a\" = -J ] && exit 1; done; exit 0\n");
  a.id = 52;
  EXPECT_EQ(aide::executer(raduveva_video(etat_, a)).erreur(), "Fichier temporaire introuvable apres le telechargement complet.");
}

// Whatever the end of a job, its print files do not outlive it.
TEST_F(Traitement, aucun_fichier_d_impression_ne_reste) {
  bac_.scenario("ffprobe", "exit 1\n");
  bac_.scenario("ffmpeg", "exit 1\n");
  struct Cas {
    const char* nom;
    bool annule_avant;
    std::optional<double> taille;
    std::string erreur;
  };
  const Cas cas[] = {
      {"annulee avant le depart", true, std::nullopt, "Telechargement annule."},
      {"annulee avant le depart, coupe", true, 0.5, "Telechargement annule."},
      {"deux passes en echec", false, 0.5, "Le process a quitte avec une erreur (code 1)."},
  };
  std::uint64_t id = 60;
  for (const auto& c : cas) {
    DemandeTelechargement a = video("https://v.test/w?v=1", "1080", sortie(), ++id);
    a.taille_mo = c.taille;
    a.double_passage = true;
    if (c.annule_avant) aide::executer(cancel_raduveva(etat_, id));
    EXPECT_EQ(aide::executer(raduveva_video(etat_, a)).erreur(), c.erreur) << c.nom;
    EXPECT_EQ(noms(dossier_impressions()), std::vector<std::string>{}) << c.nom;
  }
  // A plain download that fails after yt-dlp noted its planned name.
  bac_.scenario("yt-dlp", "prev=; for a in \"$@\"; do [ \"$prev\" = before_dl:filename ] && echo planned >> \"$a\"; prev=\"$a\"; done; exit 2\n");
  EXPECT_EQ(aide::executer(raduveva_video(etat_, video("https://v.test/w?v=1", "1080", sortie(), 70))).erreur(),
            "Le process a quitte avec une erreur (code 2).");
  EXPECT_EQ(noms(dossier_impressions()), std::vector<std::string>{});
}

// A print folder that cannot be this account's (a link, or another account's): yt-dlp
// would fail on print files it may not write, so a plain download goes without them and
// answers no path; the cut road, which finds its download through them, stops first.
TEST_F(Traitement, dossier_d_impressions_qui_n_est_pas_a_nous) {
  const fs::path ailleurs = bac_.racine() / "ailleurs";
  fs::create_directory(ailleurs);
  fs::create_directory_symlink(ailleurs, dossier_impressions());
  bac_.scenario("yt-dlp", "exit 0\n");
  auto sans_impression = [&](const std::string& cause, std::uint64_t id) {
    auto r = aide::executer(raduveva_video(etat_, video("https://v.test/w?v=1", "1080", sortie(), id)));
    ASSERT_TRUE(r.ok()) << cause << ": " << r.erreur();
    EXPECT_EQ(ecrire_json(*r), R"({"id":)" + std::to_string(id) +
                                   R"(,"message":"Telechargement termine.","chemin":null,"qualite_reelle":null})")
        << cause;
    const auto args = bac_.arguments("yt-dlp");
    EXPECT_EQ(std::count(args.begin(), args.end(), "--print-to-file"), 0) << cause;
    DemandeTelechargement a = video("https://v.test/w?v=1", "1080", sortie(), id + 1);
    a.debut = 1.0;
    a.fin = 2.0;
    EXPECT_EQ(aide::executer(raduveva_video(etat_, a)).erreur(),
              "Impossible de creer le dossier temporaire : " + dossier_impressions().string() + cause)
        << cause;
    EXPECT_EQ(bac_.arguments("yt-dlp"), args) << cause;  // no run of the cut road
  };
  sans_impression(" est un lien", 91);
  EXPECT_EQ(noms(ailleurs), std::vector<std::string>{});
  if (geteuid() == 0) {
    fs::remove(dossier_impressions());
    fs::create_directory(dossier_impressions());
    ASSERT_EQ(chown(dossier_impressions().c_str(), 65534, 65534), 0);
    sans_impression(" appartient a un autre compte", 93);
  }
}

// Each step of a job fails with its tool's last error line, at whatever step it fails.
TEST_F(Traitement, echec_avec_la_derniere_ligne_d_erreur) {
  bac_.scenario("yt-dlp", "echo 'WARNING: lent' >&2; echo 'ERROR: premier' >&2; echo 'ERROR: [generic] dernier' >&2; exit 1\n");
  EXPECT_EQ(aide::executer(raduveva_video(etat_, video("https://v.test/w?v=1", "1080", sortie(), 81))).erreur(),
            "ERROR: [generic] dernier");

  bac_.scenario("yt-dlp", YT_DLP_FACTICE);
  bac_.scenario("ffprobe", "exit 1\n");
  bac_.scenario("ffmpeg", "echo \"Input #0, matroska,webm, from 'x':\" >&2; echo '/s/x.mp4.part: Permission denied' >&2;"
                          " echo 'Conversion failed!' >&2; exit 1\n");
  DemandeTelechargement a = video("https://v.test/w?v=1", "1080", sortie(), 82);
  a.taille_mo = 0.5;
  a.double_passage = true;
  EXPECT_EQ(aide::executer(raduveva_video(etat_, a)).erreur(), "/s/x.mp4.part: Permission denied");
  a.id = 83;
  a.double_passage = false;
  a.taille_mo.reset();
  a.debut = 1.0;
  a.fin = 2.0;
  EXPECT_EQ(aide::executer(raduveva_video(etat_, a)).erreur(), "/s/x.mp4.part: Permission denied");
}
