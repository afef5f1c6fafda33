#include "toolbox/traitement.hpp"

#include "common/donnees.hpp"
#include "downloads/telechargement.hpp"
#include "toolbox/aide_boite.hpp"
#include "dossier_temporaire.hpp"

namespace fs = std::filesystem;
using V = std::vector<std::string>;

namespace {
DemandeLocale demande(const std::string& source) {
  DemandeLocale d;
  d.id = 9;
  d.source = source;
  return d;
}

// The main run's arguments as the command builds them for the one-pass cases.
V ligne(const DemandeLocale& d, std::optional<std::uint64_t> taille = {}, std::optional<double> duree = {}) {
  auto p = planifier_traitement(d);
  if (!p) return {p.erreur()};
  V a = p->base;
  auto e = arguments_encodeur(d, *p, taille, duree);
  a.insert(a.end(), e.begin(), e.end());
  a.insert(a.end(), {"-f", p->muxeur, p->travail});
  return a;
}
}  // namespace

TEST(TraitementLocal, noms_et_lignes_de_commande) {
  auto d = demande("/v/clip.mkv");
  d.debut = 10;
  d.fin = 20;
  EXPECT_EQ(ligne(d), (V{"-y", "-ss", "10", "-to", "20", "-i", "/v/clip.mkv", "-c", "copy", "-f", "matroska",
                         "/v/clip-10s-20s.mkv.part"}));
  EXPECT_EQ(planifier_traitement(d)->tag, "[local-10s-20s]");

  auto s = demande("/m/song.mp3");
  s.taille_mo = 3;
  s.duree_totale = 180;
  EXPECT_EQ(ligne(s), (V{"-y", "-i", "/m/song.mp3", "-c:a", "libmp3lame", "-b:a", "136k", "-f", "mp3",
                         "/m/song-3Mo.mp3.part"}));

  struct Cas {
    const char* source;
    std::optional<double> debut, fin, taille;
    bool precise, deux;
    const char* nom;
    const char* muxeur;
    const char* codec;  // the audio encoder, when one is asked for
  };
  const std::vector<Cas> cas{
      // A fast cut keeps the container, its extension lower-cased.
      {"/m/SONG.MP3", 10, 20, {}, false, false, "SONG-10s-20s.mp3", "mp3", nullptr},
      {"/m/piste.m4a", 1, 2, {}, false, false, "piste-1s-2s.m4a", "ipod", nullptr},
      // A precise cut or any size on a video gives an MP4.
      {"/v/clip.webm", 12.4, 47.9, {}, true, false, "clip-12s-47s-precis.mp4", "mp4", "aac"},
      {"/v/clip.mkv", {}, 20, 700, false, true, "clip-700Mo-2passes.mp4", "mp4", "aac"},
      // A size with the precise box: the size encoding, no "-precis"; two passes ignored for audio.
      {"/v/clip.avi", 1, 5, 2, true, false, "clip-1s-5s-2Mo.mp4", "mp4", "aac"},
      {"/m/a.flac", {}, {}, 1.5, false, true, "a-1Mo.flac", "flac", "flac"},
      {"/m/a.ogg", {}, {}, 2, false, false, "a-2Mo.ogg", "ogg", "libvorbis"},
      {"/m/a.opus", {}, {}, 2, false, false, "a-2Mo.opus", "opus", "libopus"},
      {"/m/a.wma", {}, {}, 2, false, false, "a-2Mo.wma", "asf", "wmav2"},
      {"/m/a.aac", 0, 3, {}, true, false, "a-0s-3s-precis.aac", "adts", "aac"},
      {"/m/sans", 0, 3, {}, false, false, "sans-0s-3s.mp4", "mp4", nullptr},
  };
  for (const auto& c : cas) {
    auto d = demande(c.source);
    d.debut = c.debut;
    d.fin = c.fin;
    d.taille_mo = c.taille;
    d.precise = c.precise;
    d.double_passage = c.deux;
    auto p = planifier_traitement(d);
    ASSERT_TRUE(p.ok()) << c.nom << p.erreur();
    EXPECT_EQ(p->final.filename(), c.nom);
    EXPECT_EQ(p->muxeur, c.muxeur) << c.nom;
    V a = ligne(d, 10 * 1048576, 60);
    auto codec = std::find(a.begin(), a.end(), "-c:a");
    if (c.codec) {
      ASSERT_NE(codec, a.end()) << c.nom;
      EXPECT_EQ(*(codec + 1), c.codec) << c.nom;
    } else {
      EXPECT_EQ(codec, a.end()) << c.nom;
    }
  }

  // A precise cut re-encodes at the source's own rate: 10 Mo over 60 s.
  auto p = demande("/v/clip.mp4");
  p.debut = 0;
  p.fin = 30;
  p.precise = true;
  EXPECT_EQ(ligne(p, 10 * 1048576, 60),
            (V{"-y", "-ss", "0", "-to", "30", "-i", "/v/clip.mp4", "-c:v", "libx264", "-b:v", "1237k", "-maxrate",
               "1237k", "-bufsize", "2474k", "-preset", "veryfast", "-c:a", "aac", "-b:a", "128k", "-f", "mp4",
               "/v/clip-0s-30s-precis.mp4.part"}));
  // Probe failed, no total: one second, so the whole size per second.
  EXPECT_EQ(ligne(p, 1048576, {})[10], "8064k");
}

TEST(TraitementLocal, refus_avant_toute_ecriture) {
  aide::Bac bac;
  RaduvevaState etat;
  const std::string choisir = "Choisissez une decoupe et/ou une taille visee.";
  auto d = demande((bac.racine() / "clip.mp4").string());
  EXPECT_EQ(aide::executer(traiter_fichier_local(etat, d)).erreur(), choisir);
  d.fin = 20;
  EXPECT_EQ(aide::executer(traiter_fichier_local(etat, d)).erreur(), choisir);
  // A start alone cuts nothing: its result would take the source's name.
  d.fin.reset();
  d.debut = 10;
  EXPECT_EQ(aide::executer(traiter_fichier_local(etat, d)).erreur(), choisir);
  EXPECT_EQ(aide::executer(traiter_fichier_local(etat, demande("clip.mp4"))).erreur(), choisir);
  d = demande("clip.mp4");
  d.taille_mo = 1;
  EXPECT_EQ(aide::executer(traiter_fichier_local(etat, d)).erreur(), "Chemin source invalide : clip.mp4");
  // An empty or reversed range.
  for (auto [debut, fin] : {std::pair{20.0, 20.0}, std::pair{30.0, 10.0}}) {
    d = demande((bac.racine() / "clip.mp4").string());
    d.debut = debut;
    d.fin = fin;
    EXPECT_EQ(aide::executer(traiter_fichier_local(etat, d)).erreur(), "La fin de la decoupe doit suivre son debut.") << debut;
  }

  const fs::path quarante = bac.racine() / "gros.mp4";
  aide::Bac::ecrire(quarante, "");
  fs::resize_file(quarante, 40 * 1048576);
  d = demande(quarante.string());
  d.taille_mo = 50;
  EXPECT_EQ(aide::executer(traiter_fichier_local(etat, d)).erreur(),
            "La taille visee (50 Mo) doit etre strictement inferieure a la taille actuelle du fichier (environ 40 Mo).");
  EXPECT_FALSE(fs::exists(bac.factices() / "ffmpeg.arguments"));
}

TEST(TraitementLocal, exemple_700_mo_et_taille_depassee) {
  aide::Bac bac;
  RaduvevaState etat;
  // The source is not there: the size check is skipped.
  auto d = demande((bac.racine() / "film.avi").string());
  d.taille_mo = 700;
  d.duree_totale = 3600;
  const std::string travail = (bac.racine() / "film-700Mo.mp4.part").string();
  bac.scenario("ffmpeg", ": > \"${@: -1}\"\n");
  auto r = aide::executer(traiter_fichier_local(etat, d));
  ASSERT_TRUE(r.ok()) << r.erreur();
  EXPECT_EQ(*r, "Traitement termine : film-700Mo.mp4");
  EXPECT_EQ(bac.arguments("ffmpeg"), (V{"-y", "-i", d.source, "-c:v", "libx264", "-b:v", "1464k", "-maxrate", "1464k",
                                        "-bufsize", "2928k", "-c:a", "aac", "-b:a", "128k", "-f", "mp4", travail}));

  // 1 Mo aimed at, 1.1 Mo written: kept, and said.
  d.taille_mo = 1;
  bac.scenario("ffmpeg", "head -c 1153434 /dev/zero > \"${@: -1}\"\n");
  r = aide::executer(traiter_fichier_local(etat, d));
  EXPECT_EQ(r.erreur(), "Traitement termine mais la taille visee est depassee : film-1Mo.mp4 fait 1.1 Mo pour 1.0 Mo vises.");
  EXPECT_TRUE(fs::exists(bac.racine() / "film-1Mo.mp4"));
  // Within 5 %: a success.
  bac.scenario("ffmpeg", "head -c 1090000 /dev/zero > \"${@: -1}\"\n");
  EXPECT_TRUE(aide::executer(traiter_fichier_local(etat, d)).ok());

  // A failed run leaves no work file.
  bac.scenario("ffmpeg", ": > \"${@: -1}\"; exit 1\n");
  EXPECT_EQ(aide::executer(traiter_fichier_local(etat, d)).erreur(), "Le process a quitte avec une erreur (code 1).");
  EXPECT_FALSE(fs::exists(bac.racine() / "film-1Mo.mp4.part"));
}

// Two passes with a stand-in that writes its statistics like ffmpeg, then waits in the
// pass `attente` until the job is cancelled.
TEST(TraitementLocal, annuler_deux_passes_ne_laisse_rien) {
  for (const char* attente : {"1", "2"}) {
    aide::Bac bac;
    RaduvevaState etat;
    auto d = demande((bac.racine() / "clip.mkv").string());
    d.taille_mo = 5;
    d.duree_totale = 60;
    d.double_passage = true;
    bac.scenario("ffmpeg", std::string("journal=$(printf '%s\\n' \"$@\" | grep -A1 -x -- -passlogfile | tail -1)\n"
                                       ": > \"$journal-0.log\"; : > \"$journal-0.log.mbtree\"\n"
                                       "case \"$*\" in *\"-pass ") + attente +
                                       "\"*) : > \"$TMPDIR/attend\"; [ \"${@: -1}\" = /dev/null ] || : > \"${@: -1}\";"
                                       " exec sleep 60;; esac\n"
                                       ": > \"${@: -1}\"\n");
    auto futur = aide::lancer(traiter_fichier_local(etat, d));
    ASSERT_TRUE(boite::attendre_fichier(bac.racine() / "attend"));
    // The cancel must find the child recorded, or it would only be remembered.
    for (int i = 0; i < 600 && !etat.processus.avec([&](auto& t) { return t.count(d.id) && t[d.id].pid; }); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(aide::executer(cancel_raduveva(etat, d.id)), "Telechargement annule (0 fichier(s) partiel(s) supprime(s)).");
    auto r = futur.get();
    EXPECT_FALSE(r->ok()) << attente;
    EXPECT_EQ(aide::noms_du_dossier(dossier_decoupe()), V{}) << attente;
    // The data folder holds the job's note folder, emptied when the job ended.
    auto noms = aide::noms_du_dossier(bac.racine());
    std::erase(noms, dossier_donnees_application().filename().string());
    EXPECT_EQ(noms, (V{"attend", "outils-factices", dossier_decoupe().filename().string(), dossier_travail().filename().string()})) << attente;
    EXPECT_EQ(aide::noms_du_dossier(dossier_notes_travail_boite()), V{}) << attente;
  }
}

TEST(TraitementLocal, vrai_ffmpeg_coupe_rapide_et_taille_visee) {
  aide::Bac bac(aide::VRAIS);
  RaduvevaState etat;
  const fs::path clip = bac.racine() / "clip.mkv";
  ASSERT_EQ(boite::video(clip, 30), "");
  auto d = demande(clip.string());
  d.debut = 10;
  d.fin = 20;
  auto r = aide::executer(traiter_fichier_local(etat, d));
  ASSERT_TRUE(r.ok()) << r.erreur();
  EXPECT_EQ(*r, "Traitement termine : clip-10s-20s.mkv");
  // Copied streams start at a keyframe: up to one group of pictures (a second here) more.
  EXPECT_NEAR(boite::duree(bac.racine() / "clip-10s-20s.mkv"), 10.5, 0.55);

  const fs::path long_ = bac.racine() / "long.mp4";
  ASSERT_EQ(boite::video(long_, 60, "1200k"), "");
  const double moitie = static_cast<double>(fs::file_size(long_)) / 2 / 1048576;
  for (bool deux : {false, true}) {
    auto c = demande(long_.string());
    c.taille_mo = moitie;
    c.duree_totale = boite::duree(long_);
    c.double_passage = deux;
    r = aide::executer(traiter_fichier_local(etat, c));
    ASSERT_TRUE(r.ok()) << r.erreur();
    const fs::path sortie = bac.racine() / planifier_traitement(c)->nom_sortie;
    EXPECT_LT(static_cast<double>(fs::file_size(sortie)), moitie * 1048576) << deux;
  }
  EXPECT_EQ(aide::noms_du_dossier(dossier_decoupe()), V{});
}

TEST(TraitementLocal, le_fichier_de_travail_d_un_travail_tue_part_au_demarrage_suivant) {
  aide::Bac bac;
  RaduvevaState etat;
  const fs::path source = bac.racine() / "clip.mkv";
  aide::Bac::ecrire(source, "source");
  auto d = demande(source.string());
  d.debut = 10;
  d.fin = 20;
  const fs::path travail = planifier_traitement(d)->travail;
  const fs::path libre = bac.racine() / "libre";
  bac.scenario("ffmpeg", "printf partiel > \"${@: -1}\"\nwhile [ ! -f '" + libre.string() + "' ]; do sleep 0.02; done\nexit 1\n");
  auto futur = aide::lancer(traiter_fichier_local(etat, d));
  ASSERT_TRUE(boite::attendre_fichier(travail));
  // What a kill at this instant leaves on disk: the work file and its note.
  const fs::path notes = dossier_notes_travail_boite();
  ASSERT_EQ(aide::noms_du_dossier(notes).size(), 1u);
  const fs::path note = notes / aide::noms_du_dossier(notes)[0];
  const std::string texte_note = lire_fichier_test(note);
  EXPECT_EQ(texte_note, travail.string());
  aide::Bac::ecrire(libre, "");
  EXPECT_FALSE(futur.get()->ok());
  EXPECT_EQ(aide::noms_du_dossier(notes), V{}) << "a job that ends takes its note away";

  aide::Bac::ecrire(note, texte_note);
  aide::Bac::ecrire(travail, "partiel");
  // A note that names anything but a work file removes nothing.
  aide::Bac::ecrire(notes / "autre.txt", source.string());
  retirer_travaux_boite_abandonnes();
  EXPECT_FALSE(fs::exists(travail));
  EXPECT_EQ(lire_fichier_test(source), "source");
  EXPECT_EQ(aide::noms_du_dossier(notes), V{});
}

// A long name is cut to leave room for the suffix: cutting a long "...-10s-20s" file at the
// same range again would name the result as its source, moved over it at the end.
TEST(TraitementLocal, un_resultat_ne_remplace_jamais_sa_source) {
  aide::Bac bac;
  RaduvevaState etat;
  const fs::path source = bac.racine() / (std::string(238, 'a') + "-10s-20s.mp4");
  aide::Bac::ecrire(source, "source");
  bac.scenario("ffmpeg", "printf resultat > \"${@: -1}\"\n");
  auto d = demande(source.string());
  d.debut = 10;
  d.fin = 20;
  ASSERT_EQ(planifier_traitement(d)->final, source);
  EXPECT_EQ(aide::executer(traiter_fichier_local(etat, d)).erreur(),
            "Le resultat remplacerait le fichier source : " + source.filename().string());
  EXPECT_EQ(lire_fichier_test(source), "source");
  EXPECT_FALSE(fs::exists(bac.factices() / "ffmpeg.arguments"));
}

// Past the end ffmpeg writes a file without a frame and succeeds; a long name still fits
// the two passes' statistics files, which carry it too.
TEST(TraitementLocal, vrai_ffmpeg_coupe_hors_duree_et_deux_passes_au_nom_long) {
  aide::Bac bac(aide::VRAIS);
  RaduvevaState etat;
  const fs::path clip = bac.racine() / "clip.mp4";
  ASSERT_EQ(boite::video(clip, 4), "");
  for (bool precise : {false, true}) {
    auto d = demande(clip.string());
    d.debut = 6;
    d.fin = 8;
    d.precise = precise;
    auto r = aide::executer(traiter_fichier_local(etat, d));
    EXPECT_TRUE(r.erreur().starts_with("La decoupe commence apres la fin du fichier (6 s pour 4")) << r.erreur();
  }
  EXPECT_EQ(aide::noms_du_dossier(bac.racine()),
            (V{"clip.mp4", "outils-factices", dossier_donnees_application().filename().string(),
               dossier_travail().filename().string()}));

  std::string nom;
  for (int i = 0; i < 77; ++i) nom += "長";  // 231 bytes
  const fs::path long_ = bac.racine() / (nom + ".mp4");
  ASSERT_EQ(boite::video(long_, 4, "2000k"), "");
  auto d = demande(long_.string());
  d.taille_mo = static_cast<double>(fs::file_size(long_)) / 2 / 1048576;
  d.duree_totale = boite::duree(long_);
  d.double_passage = true;
  auto r = aide::executer(traiter_fichier_local(etat, d));
  ASSERT_TRUE(r.ok()) << r.erreur();
  EXPECT_TRUE(fs::exists(bac.racine() / planifier_traitement(d)->nom_sortie));
  EXPECT_EQ(aide::noms_du_dossier(dossier_decoupe()), V{});
}
