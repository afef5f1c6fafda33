/*
 * Checks how media paths on a command line are filtered, put in an open list or an add-to-queue
 * list, and handed out once. At first start the parsed line goes through remplir_listes_demarrage;
 * a later launch goes through relayer_seconde_instance, which appends to the same kind of lists,
 * sends an event without paths if a file was kept, and calls back for the window. The state
 * objects hold the paths until a read empties them, so the order of reads matters in these tests.
 */
#include "shell/fichiers_demarrage.hpp"

#include <gtest/gtest.h>

#include "common/evenements.hpp"
#include "dossier_temporaire.hpp"

namespace fs = std::filesystem;

TEST(EstFichierMedia, extensions_noms_et_types_de_fichier) {
  DossierTemporaire d;
  d.ecrire("piste.mp3");
  d.ecrire("CRI.MP3");
  d.ecrire("film.MkV");
  d.ecrire("archive.tar.flac");
  d.ecrire("partiel.mp3.part");
  d.ecrire(".mp3");
  d.ecrire("sans-extension");
  d.ecrire("point.");
  d.ecrire("notes.txt");
  // Only the last dot counts: "...webm" has the extension ".webm", whereas ".mp3" is a name with a
  // leading dot and no extension.
  d.ecrire("...webm");
  fs::create_directories(d.home() / "dossier.mp3");
  fs::create_symlink(d.home() / "piste.mp3", d.home() / "lien.mp3");
  // Links are followed, so the target decides: lien.mp3 counts as a file, and this one, whose
  // target does not exist, is refused despite its name.
  fs::create_symlink(d.home() / "absent.mp3", d.home() / "casse.mp3");
  const std::pair<const char*, bool> cas[] = {
      {"piste.mp3", true},        {"CRI.MP3", true},     {"film.MkV", true},       {"archive.tar.flac", true},
      {"...webm", true},          {"lien.mp3", true},    {"partiel.mp3.part", false}, {".mp3", false},
      {"sans-extension", false},  {"point.", false},     {"notes.txt", false},     {"dossier.mp3", false},
      {"absent.mp4", false},      {"casse.mp3", false},  {"..", false},
  };
  for (auto [nom, attendu] : cas) EXPECT_EQ(est_fichier_media(d.home() / nom), attendu) << nom;
}

TEST(LigneCommande, drapeau_et_fichiers_comme_au_demarrage) {
  DossierTemporaire d;
  auto a = d.ecrire("a.mp3").string(), b = d.ecrire("b.flac").string();
  const std::string h = d.home().string();
  struct Cas {
    std::vector<std::string> args;
    bool ajout_seul;
    std::vector<std::string> medias;
  };
  // The flag counts in any position but only in its exact lower-case spelling. Order and
  // duplicates are kept, while missing files, folders and other extensions drop out without an
  // error.
  const Cas cas[] = {
      {{"/usr/bin/app"}, false, {}},
      {{"/usr/bin/app", "--ajouter-file"}, true, {}},
      {{"/usr/bin/app", "--ajouter-file", a, b}, true, {a, b}},
      {{"/usr/bin/app", a, "--ajouter-file"}, true, {a}},
      {{"--ajouter-file"}, true, {}},  // the program path itself may carry the flag
      {{"/usr/bin/app", a, b}, false, {a, b}},
      {{"/usr/bin/app", "--AJOUTER-FILE", a}, false, {a}},
      {{"/usr/bin/app", a, a}, false, {a, a}},
      {{"/usr/bin/app", "absent.mp3", h, h + "/notes.txt", b}, false, {b}},
      // Relative paths are the launch's own folder's, and kept absolute.
      {{"/usr/bin/app", "a.mp3", "./b.flac"}, false, {h + "/a.mp3", h + "/./b.flac"}},
      {{"/usr/bin/app", std::string("\xff") + ".mp3", a}, false, {a}},
  };
  for (auto& c : cas) {
    auto f = lire_ligne_commande(c.args, d.home());
    EXPECT_EQ(f.ajout_seul, c.ajout_seul) << c.args.size();
    EXPECT_EQ(f.medias, c.medias) << c.args.size();
  }
}

TEST(LigneCommande, les_fichiers_du_demarrage_vont_dans_une_seule_liste) {
  DossierTemporaire d;
  auto a = d.ecrire("a.mp3").string();
  FichiersDemarrageState ouvrir;
  AjoutSeulDemarrageState ajouter;
  // With the flag present, the path must land in the add-to-queue state alone and leave the open
  // one empty.
  remplir_listes_demarrage(lire_ligne_commande({"app", "--ajouter-file", a}, d.home()), ouvrir, ajouter);
  EXPECT_EQ(fichiers_demarrage(ouvrir), std::vector<std::string>{});
  EXPECT_EQ(fichiers_ajouter_file_demarrage(ajouter), std::vector<std::string>{a});
  // The read above already emptied the list, so a second read finds nothing.
  EXPECT_EQ(fichiers_ajouter_file_demarrage(ajouter), std::vector<std::string>{});
}

TEST(EtatsDemarrage, retirer_rend_la_liste_une_seule_fois) {
  FichiersDemarrageState etat({"/a.mp3"});
  etat.ajouter({"/b.mkv", "/a.mp3"});
  // The outer parentheses stop the preprocessor from splitting the macro's arguments at the commas
  // of the braced list.
  EXPECT_EQ(etat.retirer(), (std::vector<std::string>{"/a.mp3", "/b.mkv", "/a.mp3"}));
  EXPECT_TRUE(etat.retirer().empty());
}

class SecondeInstance : public ::testing::Test {
 protected:
  void SetUp() override {
    // The sink captures this fixture, so TearDown has to remove it before the object is destroyed;
    // a later event would otherwise write to a dead vector.
    definir_puits_evenements([this](std::string_view nom, const std::string& charge) {
      evenements.emplace_back(std::string(nom) + " " + charge);
    });
  }
  void TearDown() override { definir_puits_evenements(nullptr); }
  // Plays a second launch: its arguments, the folder it was started from, and a callback that
  // counts the requests to bring the window back.
  void relayer(std::vector<std::string> args, const fs::path& dossier) {
    relayer_seconde_instance(ouvrir, ajouter, args, dossier.string(), [this] { ++ramenee; });
  }
  DossierTemporaire d;
  FichiersDemarrageState ouvrir;
  AjoutSeulDemarrageState ajouter;
  std::vector<std::string> evenements;
  int ramenee = 0;
};

TEST_F(SecondeInstance, ajout_a_la_file_un_seul_evenement_puis_liste_vide) {
  auto a = d.ecrire("lot/a.mp3").string(), b = d.ecrire("lot/d.flac").string();
  // Bare names resolve against the second launch's folder, here lot. Two kept files still give one
  // event, whose payload is null: the paths are obtained by reading the list.
  relayer({"/usr/bin/app", "--ajouter-file", "a.mp3", "d.flac", "x.txt"}, d.home() / "lot");
  EXPECT_EQ(evenements, std::vector<std::string>{"fichiers-a-ajouter-externe null"});
  EXPECT_EQ(ramenee, 1);
  EXPECT_EQ(fichiers_demarrage(ouvrir), std::vector<std::string>{});
  EXPECT_EQ(fichiers_ajouter_file_demarrage(ajouter), (std::vector<std::string>{a, b}));
  EXPECT_EQ(fichiers_ajouter_file_demarrage(ajouter), std::vector<std::string>{});
}

TEST_F(SecondeInstance, fichiers_a_ouvrir_s_ajoutent_a_la_fin) {
  auto a = d.ecrire("a.mp3").string(), b = d.ecrire("b.mkv").string();
  relayer({"app", a}, d.home());
  // Nothing has read the list since the first relay, so [a] becomes [a, b, a]. The paths are
  // absolute, which makes the launch folder "/" irrelevant.
  relayer({"app", b, a}, "/");
  EXPECT_EQ(evenements, (std::vector<std::string>{"fichiers-ouverts-externe null", "fichiers-ouverts-externe null"}));
  EXPECT_EQ(fichiers_demarrage(ouvrir), (std::vector<std::string>{a, b, a}));
  EXPECT_EQ(fichiers_ajouter_file_demarrage(ajouter), std::vector<std::string>{});
}

TEST_F(SecondeInstance, sans_fichier_retenu_seule_la_fenetre_revient) {
  d.ecrire("notes.txt");
  relayer({"app"}, d.home());
  // Even with the flag, a launch that keeps no file sends no event, but the window callback still
  // runs, hence two calls in all.
  relayer({"app", "--ajouter-file", "notes.txt", "absent.mp3", d.home().string()}, d.home());
  EXPECT_TRUE(evenements.empty());
  EXPECT_EQ(ramenee, 2);
  EXPECT_TRUE(fichiers_demarrage(ouvrir).empty());
  EXPECT_TRUE(fichiers_ajouter_file_demarrage(ajouter).empty());
}

TEST(VerifierFichiersExistants, meme_longueur_et_meme_ordre) {
  DossierTemporaire d;
  auto a = d.ecrire("a.txt").string();
  EXPECT_EQ(verifier_fichiers_existants({}), std::vector<bool>{});
  // Here a folder counts as existing, unlike in est_fichier_media. The empty path gives false, and
  // a repeated path gets its own answer, so results match inputs by index.
  EXPECT_EQ(verifier_fichiers_existants({a, d.home().string(), a + ".absent", "", a}),
            (std::vector<bool>{true, true, false, false, true}));
}
