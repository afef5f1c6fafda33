#include "common/taches.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <future>
#include <thread>

#include "dossier_temporaire.hpp"
#include "shell/commandes.hpp"
#include "state/commandes_etat.hpp"
#include "state/fichiers_etat.hpp"

namespace fs = std::filesystem;

namespace {

// The folder of a test whose body is re-run in a child process (the death tests' safe
// style): made by the parent, found by the child through the environment.
class DossierPartage {
 public:
  explicit DossierPartage(const char* variable) : variable_(variable) {
    if (const char* d = std::getenv(variable)) {
      racine_ = d;
      return;
    }
    dossier_.emplace();
    racine_ = dossier_->racine();
    ::setenv(variable, racine_.c_str(), 1);
  }
  ~DossierPartage() {
    if (dossier_) ::unsetenv(variable_);
  }
  const fs::path& racine() const { return racine_; }
  bool dans_l_enfant() const { return !dossier_; }

 private:
  const char* variable_;
  std::optional<DossierTemporaire> dossier_;
  fs::path racine_;
};

void ecrire(const fs::path& p, const std::string& texte) { std::ofstream(p, std::ios::binary) << texte; }

}  // namespace

// The process ends while writes are still queued on the thread: each of them is made.
TEST(FilVideALaFinDeathTest, les_taches_en_file_sont_faites_avant_la_fin) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  DossierPartage dossier("TEST_FIL_VIDE_DOSSIER");
  const fs::path racine = dossier.racine();
  EXPECT_EXIT(
      {
        static FilVideALaFin fil(std::chrono::seconds(20));
        for (int i = 0; i < 8; ++i)
          asio::post(fil.pool(), [racine, i] {
            std::this_thread::sleep_for(std::chrono::milliseconds(30));
            ecrire(racine / ("ecrit-" + std::to_string(i)), std::to_string(i));
          });
        std::exit(0);
      },
      ::testing::ExitedWithCode(0), "");
  for (int i = 0; i < 8; ++i) EXPECT_EQ(lire_fichier_test(racine / ("ecrit-" + std::to_string(i))), std::to_string(i));
}

// A task that never ends holds the end for the bound only; what is queued behind it is lost.
TEST(FilVideALaFinDeathTest, une_tache_bloquee_ne_retient_la_fin_que_le_temps_du_delai) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  DossierPartage dossier("TEST_FIL_BLOQUE_DOSSIER");
  const fs::path racine = dossier.racine();
  const auto debut = std::chrono::steady_clock::now();
  EXPECT_EXIT(
      {
        static FilVideALaFin fil(std::chrono::milliseconds(200));
        asio::post(fil.pool(), [] { std::this_thread::sleep_for(std::chrono::minutes(10)); });
        asio::post(fil.pool(), [racine] { ecrire(racine / "derriere", "x"); });
        std::exit(0);
      },
      ::testing::ExitedWithCode(0), "");
  EXPECT_LT(std::chrono::steady_clock::now() - debut, std::chrono::minutes(2));
  EXPECT_FALSE(fs::exists(racine / "derriere"));
}

// The application's own state thread: settings changes queued behind a long load (a
// settings file of some megabytes) when the process ends all land in preferences.json.
TEST(FilVideALaFinDeathTest, les_preferences_envoyees_avant_la_fin_sont_toutes_ecrites) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  DossierPartage dossier("TEST_FIL_ETAT_DOSSIER");
  ::setenv("XDG_DATA_HOME", (dossier.racine() / "data").c_str(), 1);
  const std::vector<std::string> cles{"numeroterFichiers", "lectureAutoSuivant", "reprendreLecture",
                                      "notificationsToastActives", "notificationsWindowsActives"};
  if (!dossier.dans_l_enfant()) {
    auto chemin = chemin_preferences();
    ASSERT_TRUE(chemin);
    std::string texte = "{\"nombreEcoutes\":{";
    for (int i = 0; i < 100000; ++i) texte += (i ? ",\"" : "\"") + std::string("/musique/piste-") + std::to_string(i) + ".mp3\":3";
    ecrire(*chemin, texte + "}}");
  }
  EXPECT_EXIT(
      {
        enregistrer_commandes_etat();
        auto rien = [](Resultat<std::string>) {};
        commandes::distribuer("charger_preferences", "{}", false, commandes::Contexte{}, rien);
        // Started before the changes, which apply to the record it loads.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        // As the page sends them: one save under way and one waiting, the latter with every
        // change made meanwhile.
        const auto changements = [&](std::size_t debut, std::size_t fin) {
          std::string t = "{\"changements\":{";
          for (std::size_t i = debut; i < fin; ++i) t += (i > debut ? ",\"" : "\"") + cles[i] + "\":false";
          return t + "}}";
        };
        commandes::distribuer("sauvegarder_preferences", changements(0, 1), false, commandes::Contexte{}, rien);
        commandes::distribuer("sauvegarder_preferences", changements(1, cles.size()), false, commandes::Contexte{}, rien);
        // The changes reach the state thread while it is still loading.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        std::exit(0);
      },
      ::testing::ExitedWithCode(0), "");
  const Preferences p = charger_preferences();
  EXPECT_EQ(p.nombreEcoutes.size(), 100000u);
  EXPECT_FALSE(p.numeroterFichiers);
  EXPECT_FALSE(p.lectureAutoSuivant);
  EXPECT_FALSE(p.reprendreLecture);
  EXPECT_FALSE(p.notificationsToastActives);
  EXPECT_FALSE(p.notificationsWindowsActives);
}
