/*
 * Checks that a JSON file is replaced through a temporary neighbour named after it with ".tmp"
 * added, so the target holds either its old bytes or its new ones. The tests cover the normal
 * replacement, a failure at each of the two steps, and a writer process killed at varied moments.
 */
#include "common/ecriture_atomique.hpp"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <thread>

#include "dossier_temporaire.hpp"

namespace fs = std::filesystem;

TEST(EcritureAtomique, remplace_la_cible_par_le_fichier_json_tmp) {
  DossierTemporaire d;
  auto cible = d.racine() / "preferences.json";
  EXPECT_EQ(chemin_temporaire_json(cible), d.racine() / "preferences.json.tmp");
  EXPECT_EQ(chemin_temporaire_json(d.racine() / "file-attente.json").filename(), "file-attente.json.tmp");
  ASSERT_FALSE(ecrire_json_atomique(cible, "{\n  \"a\": 1\n}"));
  EXPECT_EQ(lire_fichier_test(cible), "{\n  \"a\": 1\n}");
  // Empty text is content like any other: the write succeeds and leaves an empty file.
  ASSERT_FALSE(ecrire_json_atomique(cible, ""));
  EXPECT_EQ(lire_fichier_test(cible), "");
  EXPECT_FALSE(fs::exists(chemin_temporaire_json(cible)));
}

TEST(EcritureAtomique, etape_en_echec_et_cible_intacte) {
  DossierTemporaire d;
  // The parent folder is missing, so the temporary file cannot be created and the failure belongs
  // to the writing step, before any rename.
  auto e = ecrire_json_atomique(d.racine() / "absent" / "x.json", "{}");
  ASSERT_TRUE(e);
  EXPECT_EQ(e->etape, EtapeEcriture::ecriture);
  EXPECT_FALSE(e->cause.empty());

  // A folder in the target's place: the rename fails and the temporary file goes.
  auto cible = d.racine() / "preferences.json";
  fs::create_directories(cible / "plein");
  e = ecrire_json_atomique(cible, "nouveau");
  ASSERT_TRUE(e);
  EXPECT_EQ(e->etape, EtapeEcriture::finalisation);
  EXPECT_EQ(e->cause, "Is a directory");
  EXPECT_FALSE(fs::exists(chemin_temporaire_json(cible)));
  EXPECT_TRUE(fs::is_directory(cible / "plein"));

  // A full disk (the temporary name led to /dev/full): the write fails, the target keeps
  // its bytes, and nothing is left beside it.
  auto pleine = d.racine() / "file-attente.json";
  ASSERT_FALSE(ecrire_json_atomique(pleine, "ancien"));
  fs::create_symlink("/dev/full", chemin_temporaire_json(pleine));
  e = ecrire_json_atomique(pleine, "nouveau");
  ASSERT_TRUE(e);
  EXPECT_EQ(e->etape, EtapeEcriture::ecriture);
  EXPECT_EQ(e->cause, "No space left on device");
  // symlink_status looks at the link itself; a plain exists would follow it to /dev/full.
  EXPECT_FALSE(fs::exists(fs::symlink_status(chemin_temporaire_json(pleine))));
  EXPECT_EQ(lire_fichier_test(pleine), "ancien");
}

TEST(EcritureAtomique, un_arret_brutal_ne_laisse_jamais_de_json_tronque) {
  DossierTemporaire d;
  auto cible = d.racine() / "file-attente.json";
  // Two large contents that differ everywhere: any mix or truncation shows.
  const std::string a(1 << 20, 'a'), b(1 << 20, 'b');
  ASSERT_FALSE(ecrire_json_atomique(cible, a));
  // A fixed seed gives the same series of delays on each run, from 500 to 20499 microseconds.
  std::mt19937 alea(42);
  for (int essai = 0; essai < 20; ++essai) {
    pid_t enfant = fork();
    ASSERT_GE(enfant, 0);
    if (enfant == 0) {
      // The child never leaves this loop, so it cannot run on into the rest of the test program;
      // only the SIGKILL ends it.
      for (int i = 0;; ++i) ecrire_json_atomique(cible, i % 2 ? a : b);
    }
    std::this_thread::sleep_for(std::chrono::microseconds(500 + alea() % 20000));
    kill(enfant, SIGKILL);
    int statut;
    // Reaping the child first guarantees that nothing is still writing when the target is read.
    waitpid(enfant, &statut, 0);
    auto contenu = lire_fichier_test(cible);
    EXPECT_TRUE(contenu == a || contenu == b) << "essai " << essai << ": " << contenu.size() << " octets";
  }
}
