#include "state/fichiers_etat.hpp"

#include <gtest/gtest.h>

#include "dossier_temporaire.hpp"
#include <linux/capability.h>
#include <stdlib.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <sys/stat.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <sstream>
#include <thread>
#include <vector>

#include "shell/commandes.hpp"
#include "state/commandes_etat.hpp"

namespace fs = std::filesystem;

namespace {

const std::string DEFAUT = texte_compact(Preferences{});

// A fresh home and data folder per test.
class FichiersEtat : public ::testing::Test {
 protected:
  fs::path racine, donnees, prefs, file;

  void SetUp() override {
    static const fs::path base = fs::temp_directory_path();
    std::string modele = (base / "etat-test-XXXXXX").string();
    racine = mkdtemp(modele.data());
    for (const char* v : {"TMPDIR", "HOME"}) setenv(v, racine.c_str(), 1);
    setenv("XDG_DATA_HOME", (racine / "xdg").c_str(), 1);
    donnees = racine / "xdg" / "rev.irorererovizirov.eru";
    prefs = donnees / "preferences.json";
    file = donnees / "file-attente.json";
  }
  void TearDown() override {
    unsetenv("TMPDIR");
    unsetenv("XDG_DATA_HOME");
    std::error_code ec;
    fs::remove_all(racine, ec);
  }

  static void ecrire(const fs::path& p, std::string_view octets) {
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << octets;
  }
  static std::string lire(const fs::path& p) { return lire_fichier_test(p); }
};

}  // namespace

TEST_F(FichiersEtat, premier_demarrage_cree_le_dossier_et_aucun_fichier) {
  EXPECT_EQ(texte_compact(charger_preferences()), DEFAUT);
  EXPECT_EQ(charger_file_attente(), "[]");
  EXPECT_TRUE(fs::is_directory(donnees));
  EXPECT_TRUE(fs::is_empty(donnees));
}

TEST_F(FichiersEtat, fichier_refuse_donne_les_defauts_et_reste_en_place_avec_sa_copie) {
  for (std::string_view contenu : {"{\"langue\":", "{\"themeMode\":\"a\",\"themeMode\":\"a\"}", "{\"langue\":5}",
                                   "{} x", "\xEF\xBB\xBF{}", "{\"langue\":\"\xC3\x28\"}",
                                   "{\"favoris\":[42],\"historique\":[{\"titre\":\"garde\"}]}"}) {
    ecrire(prefs, contenu);
    fs::remove(fs::path(prefs.string() + ".rejete"));
    testing::internal::CaptureStderr();
    EXPECT_EQ(texte_compact(charger_preferences()), DEFAUT) << contenu;
    const std::string note = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(note.starts_with("preferences.json refuse (") && note.ends_with(") : copie sous preferences.json.rejete\n"))
        << note;
    EXPECT_EQ(lire(prefs), contenu);
    EXPECT_EQ(lire(fs::path(prefs.string() + ".rejete")), contenu);
  }
  // A blank file has nothing to keep: the earlier copy stays.
  ecrire(prefs, " \n");
  EXPECT_EQ(texte_compact(charger_preferences()), DEFAUT);
  EXPECT_EQ(lire(fs::path(prefs.string() + ".rejete")), "{\"favoris\":[42],\"historique\":[{\"titre\":\"garde\"}]}");
}

// Root reads a mode-000 file: for the scope, the process's effective rights lose the two
// overrides of file permissions (they stay permitted, and come back at the end).
class SansDroitDeLecture {
 public:
  SansDroitDeLecture() {
    ::syscall(SYS_capget, &entete_, avant_);
    __user_cap_data_struct apres[2] = {avant_[0], avant_[1]};
    for (int cap : {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH}) apres[cap / 32].effective &= ~(1u << (cap % 32));
    ::syscall(SYS_capset, &entete_, apres);
  }
  ~SansDroitDeLecture() { ::syscall(SYS_capset, &entete_, avant_); }

 private:
  __user_cap_header_struct entete_{_LINUX_CAPABILITY_VERSION_3, 0};
  __user_cap_data_struct avant_[2]{};
};

// What may not be read would be overwritten by the next save (or, a folder, fail every save
// and leave a .tmp): it goes aside under .rejete, is noted, and the save then succeeds.
TEST_F(FichiersEtat, fichier_illisible_ou_dossier_mis_de_cote_puis_remplace) {
  enum class Forme { fichier_000, dossier };
  struct Cas {
    const char* nom;
    Forme forme;
    const char* ancien_rejete;  // what an earlier .rejete was: nothing, "fichier" or "dossier"
    bool ecarte;
  };
  const Cas cas[] = {
      {"illisible", Forme::fichier_000, "", true},
      {"dossier", Forme::dossier, "", true},
      {"illisible sur un ancien", Forme::fichier_000, "fichier", true},
      {"dossier sur un ancien", Forme::dossier, "fichier", true},
      // A folder with something in it is never emptied: the file stays, the save replaces it.
      {"ancien dossier garde", Forme::fichier_000, "dossier", false},
  };
  for (const auto& c : cas) {
    for (const bool preferences : {true, false}) {
      const fs::path cible = preferences ? prefs : file;
      const fs::path rejete(cible.string() + ".rejete");
      const std::string trace = std::string(c.nom) + (preferences ? " / preferences" : " / file");
      fs::remove_all(cible);
      fs::remove_all(rejete);
      if (c.forme == Forme::dossier) ecrire(cible / "dedans", "garde");
      else ecrire(cible, "{\"langue\":\"en\"}");
      if (c.forme == Forme::fichier_000) fs::permissions(cible, fs::perms::none);
      if (std::string_view(c.ancien_rejete) == "fichier") ecrire(rejete, "ancien");
      if (std::string_view(c.ancien_rejete) == "dossier") ecrire(rejete / "ancien", "ancien");

      testing::internal::CaptureStderr();
      {
        SansDroitDeLecture sans_droit;
        if (preferences) EXPECT_EQ(texte_compact(charger_preferences()), DEFAUT) << trace;
        else EXPECT_EQ(charger_file_attente(), "[]") << trace;
      }
      const std::string note = testing::internal::GetCapturedStderr();
      const std::string nom = cible.filename().string();
      const std::string cause = c.forme == Forme::dossier ? "Is a directory (os error 21)" : "Permission denied (os error 13)";
      if (c.ecarte) {
        EXPECT_EQ(note, nom + " illisible (" + cause + ") : mis de cote sous " + nom + ".rejete\n") << trace;
        EXPECT_FALSE(fs::exists(cible)) << trace;
        if (c.forme == Forme::dossier) {
          EXPECT_EQ(lire(rejete / "dedans"), "garde") << trace;
        } else {
          EXPECT_EQ(fs::status(rejete).permissions() & fs::perms::all, fs::perms::none) << trace;
          fs::permissions(rejete, fs::perms::owner_read);
          EXPECT_EQ(lire(rejete), "{\"langue\":\"en\"}") << trace;
        }
      } else {
        EXPECT_TRUE(note.starts_with(nom + " illisible (" + cause + "), et impossible a mettre de cote : ")) << note;
        EXPECT_EQ(lire(rejete / "ancien"), "ancien") << trace;
      }

      ASSERT_TRUE((preferences ? sauvegarder_preferences({}) : sauvegarder_file_attente("[1]")).ok()) << trace;
      EXPECT_EQ(lire(cible), preferences ? texte_joli({}) : "[1]") << trace;
      EXPECT_FALSE(fs::exists(fs::path(cible.string() + ".tmp"))) << trace;
    }
  }
}

// The load on a thread, the test ended if it waits: a blocked open never returns.
template <class F>
auto sans_attente(F f) {
  auto futur = std::async(std::launch::async, std::move(f));
  if (futur.wait_for(std::chrono::seconds(60)) != std::future_status::ready) {
    std::fprintf(stderr, "the load is blocked\n");
    std::abort();
  }
  return futur.get();
}

// What a plain open waits on for ever (a FIFO) or a plain read never ends on (a device), or
// a file too large to be a record: set aside like an unreadable file, the defaults loaded.
TEST_F(FichiersEtat, fichier_special_ou_demesure_mis_de_cote_sans_attendre) {
  const std::string special = "Invalid argument (os error 22)";
  const struct Cas {
    const char* nom;
    std::function<void(const fs::path&)> creer;
    std::string cause;
  } cas[] = {
      {"tube", [](const fs::path& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); }, special},
      {"lien vers /dev/zero", [](const fs::path& p) { fs::create_symlink("/dev/zero", p); }, special},
      {"au-dela de 64 Mio", [](const fs::path& p) { ecrire(p, "[]"); fs::resize_file(p, (64u << 20) + 1); },
       "File too large (os error 27)"},
  };
  for (const auto& c : cas) {
    for (const bool preferences : {true, false}) {
      const fs::path cible = preferences ? prefs : file;
      const fs::path rejete(cible.string() + ".rejete");
      const std::string trace = std::string(c.nom) + (preferences ? " / preferences" : " / file");
      fs::create_directories(donnees);
      fs::remove(cible);
      fs::remove(rejete);
      c.creer(cible);
      testing::internal::CaptureStderr();
      if (preferences) EXPECT_EQ(texte_compact(sans_attente([] { return charger_preferences(); })), DEFAUT) << trace;
      else EXPECT_EQ(sans_attente([] { return charger_file_attente(); }), "[]") << trace;
      const std::string note = testing::internal::GetCapturedStderr();
      const std::string nom = cible.filename().string();
      EXPECT_EQ(note, nom + " illisible (" + c.cause + ") : mis de cote sous " + nom + ".rejete\n") << trace;
      EXPECT_FALSE(fs::exists(fs::symlink_status(cible))) << trace;
      EXPECT_TRUE(fs::exists(fs::symlink_status(rejete))) << trace;
    }
  }
  // A record of a few megabytes is an ordinary one.
  const std::string grande(5 << 20, ' ');
  ecrire(file, "[" + grande + "]");
  EXPECT_EQ(charger_file_attente().size(), grande.size() + 2);
}

TEST_F(FichiersEtat, dossier_sans_droit_d_ecriture_ne_garde_rien) {
  ecrire(prefs, "ancien");
  fs::permissions(donnees, fs::perms::owner_read | fs::perms::owner_exec);
  Resultat<Rien> r = Rien{};
  {
    SansDroitDeLecture sans_droit;
    r = sauvegarder_preferences({});
  }
  fs::permissions(donnees, fs::perms::owner_all);
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.erreur(), "Impossible d'ecrire les preferences : Permission denied");
  EXPECT_EQ(lire(prefs), "ancien");
  EXPECT_FALSE(fs::exists(donnees / "preferences.json.tmp"));
}

TEST_F(FichiersEtat, sauvegarde_jolie_atomique_puis_chargement_avec_dates_reparees) {
  // A leftover of a failed save is read by nobody and reused by the next save.
  ecrire(donnees / "preferences.json.tmp", "{\"langue\":\"de\"}");
  ecrire(prefs, "{\"langue\":\"en\"}");
  EXPECT_EQ(charger_preferences().langue, "en");
  Preferences p;
  p.themeMode = "sombre";
  p.favoris = {{"/a", -1}, {"/b", 500}, {"/c", -1}};
  p.playlists.emplace_back();
  p.playlists[0].dateCreation = 42;
  p.playlists[0].fichiers = {{"/d", -1}};
  ASSERT_TRUE(sauvegarder_preferences(p).ok());
  // Stored as received, -1 included; the whole record replaces the old one.
  EXPECT_EQ(lire(prefs), texte_joli(p));
  EXPECT_FALSE(fs::exists(donnees / "preferences.json.tmp"));

  double avant = maintenant_ms();
  auto charge = charger_preferences();
  double apres = maintenant_ms();
  EXPECT_EQ(charge.themeMode, "sombre");
  EXPECT_EQ(charge.playlists[0].fichiers[0].dateAjout, 42);
  EXPECT_EQ(charge.favoris[1].dateAjout, 500);
  EXPECT_EQ(charge.favoris[2].dateAjout - charge.favoris[0].dateAjout, 2000);
  EXPECT_GE(charge.favoris[2].dateAjout, avant - 1000);
  EXPECT_LE(charge.favoris[2].dateAjout, apres - 1000);
  // The repair is in the answer only.
  EXPECT_EQ(lire(prefs), texte_joli(p));
}

TEST_F(FichiersEtat, file_d_attente_gardee_octet_pour_octet) {
  for (std::string_view contenu : {std::string_view("pas du json"), std::string_view(""),
                                   std::string_view("[{\"__type\":\"Map\",\"valeurs\":[]}]\n\xC3\xA9")}) {
    ASSERT_TRUE(sauvegarder_file_attente(contenu).ok());
    EXPECT_EQ(lire(file), contenu);
    EXPECT_EQ(charger_file_attente(), contenu);
  }
  ecrire(file, "[\"\xFF\"]");
  EXPECT_EQ(charger_file_attente(), "[]");
  fs::remove(file);
  fs::create_directory(file);
  EXPECT_EQ(charger_file_attente(), "[]");
}

TEST_F(FichiersEtat, echecs_des_sauvegardes_nomment_l_etape) {
  // The data folder's place taken by a file.
  ecrire(racine / "xdg" / "rev.irorererovizirov.eru", "");
  for (auto r : {sauvegarder_preferences({}), sauvegarder_file_attente("[]")}) {
    ASSERT_FALSE(r.ok());
    EXPECT_TRUE(r.erreur().starts_with("Impossible de creer le dossier de donnees de l'application : ")) << r.erreur();
  }
  EXPECT_EQ(texte_compact(charger_preferences()), DEFAUT);
  EXPECT_EQ(charger_file_attente(), "[]");
  fs::remove(racine / "xdg" / "rev.irorererovizirov.eru");

  // The temporary file's place taken by a folder: the target keeps its content.
  ecrire(prefs, "ancien");
  ecrire(file, "ancienne");
  fs::create_directory(donnees / "preferences.json.tmp");
  fs::create_directory(donnees / "file-attente.json.tmp");
  auto r = sauvegarder_preferences({});
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.erreur(), "Impossible d'ecrire les preferences : Is a directory");
  r = sauvegarder_file_attente("[]");
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.erreur(), "Impossible d'ecrire la file d'attente : Is a directory");
  EXPECT_EQ(lire(prefs), "ancien");
  EXPECT_EQ(lire(file), "ancienne");
  fs::remove(donnees / "preferences.json.tmp");
  fs::remove(donnees / "file-attente.json.tmp");

  // The target's place taken by a folder: the rename fails, and no .tmp is left.
  fs::remove(prefs);
  fs::remove(file);
  fs::create_directories(prefs / "occupe");
  fs::create_directories(file / "occupe");
  r = sauvegarder_preferences({});
  ASSERT_FALSE(r.ok());
  EXPECT_TRUE(r.erreur().starts_with("Impossible de finaliser l'enregistrement des preferences : ")) << r.erreur();
  EXPECT_FALSE(fs::exists(donnees / "preferences.json.tmp"));
  r = sauvegarder_file_attente("[1]");
  ASSERT_FALSE(r.ok());
  EXPECT_TRUE(r.erreur().starts_with("Impossible de finaliser l'enregistrement de la file d'attente : ")) << r.erreur();
  EXPECT_FALSE(fs::exists(donnees / "file-attente.json.tmp"));
  fs::remove_all(prefs);
  fs::remove_all(file);

  // A full disk: the write fails, its text names the step, and no .tmp is left.
  fs::create_symlink("/dev/full", donnees / "preferences.json.tmp");
  fs::create_symlink("/dev/full", donnees / "file-attente.json.tmp");
  r = sauvegarder_preferences({});
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.erreur(), "Impossible d'ecrire les preferences : No space left on device");
  r = sauvegarder_file_attente("[1]");
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.erreur(), "Impossible d'ecrire la file d'attente : No space left on device");
  EXPECT_TRUE(fs::is_empty(donnees));
}

// A call through the command table, answered "ok:<value>" or "err:<text>"; `fil`, the
// thread it was answered on.
std::string appeler(std::string_view nom, std::string args, std::thread::id* fil = nullptr) {
  auto promesse = std::make_shared<std::promise<std::pair<std::string, std::thread::id>>>();
  auto futur = promesse->get_future();
  commandes::distribuer(nom, std::move(args), false, commandes::Contexte{}, [promesse](Resultat<std::string> r) {
    promesse->set_value({r ? "ok:" + *r : "err:" + r.erreur(), std::this_thread::get_id()});
  });
  if (futur.wait_for(std::chrono::seconds(30)) != std::future_status::ready) return std::string("(pas de reponse)");
  auto [reponse, id] = futur.get();
  if (fil) *fil = id;
  return reponse;
}

void retirer_commandes_etat() {
  commandes::enregistrer<commandes::cmd::charger_preferences>(nullptr);
  commandes::enregistrer<commandes::cmd::sauvegarder_preferences>(nullptr);
  commandes::enregistrer<commandes::cmd::charger_file_attente>(nullptr);
  commandes::enregistrer<commandes::cmd::sauvegarder_file_attente>(nullptr);
}

TEST_F(FichiersEtat, commandes_par_la_table) {
  enregistrer_commandes_etat();
  // The loading and the saves of the preferences and of the queue answer from the state
  // thread, never the caller's.
  EXPECT_EQ(appeler("charger_preferences", "{}"), "ok:" + DEFAUT);
  std::thread::id fil_file;
  EXPECT_EQ(appeler("charger_file_attente", "{}", &fil_file), "ok:\"[]\"");
  EXPECT_NE(fil_file, std::this_thread::get_id());

  ecrire(prefs, "{\"langue\":\"en\"}");
  EXPECT_EQ(appeler("sauvegarder_preferences", R"({"preferences":{"telechargementsSimultanes":-1}})"),
            "err:invalid args `preferences` for command `sauvegarder_preferences`: invalid value: integer `-1`, "
            "expected u32");
  EXPECT_EQ(appeler("sauvegarder_preferences", R"({"preferences":7})"),
            "err:invalid args `preferences` for command `sauvegarder_preferences`: invalid type: integer `7`, "
            "expected struct Preferences");
  EXPECT_EQ(lire(prefs), "{\"langue\":\"en\"}");

  // A key left out is stored at its default, whatever the file held.
  std::thread::id fil;
  EXPECT_EQ(appeler("sauvegarder_preferences", R"({"preferences":{"themeMode":"verre","inconnue":1}})", &fil), "ok:null");
  EXPECT_NE(fil, std::this_thread::get_id());
  Preferences attendu;
  attendu.themeMode = "verre";
  EXPECT_EQ(lire(prefs), texte_joli(attendu));
  EXPECT_EQ(appeler("charger_preferences", "{}"), "ok:" + texte_compact(attendu));

  EXPECT_EQ(appeler("sauvegarder_file_attente", R"({"contenu":"a\"b\u00e9"})"), "ok:null");
  EXPECT_EQ(lire(file), "a\"b\xC3\xA9");
  EXPECT_EQ(appeler("charger_file_attente", "{}"), "ok:\"a\\\"b\xC3\xA9\"");
  EXPECT_EQ(appeler("sauvegarder_file_attente", R"({"contenu":5})"),
            "err:invalid args `contenu` for command `sauvegarder_file_attente`: invalid type: integer `5`, expected a "
            "string");

  // Saves sent together, as two windows or a page and a test could: each file is written
  // by one at a time, and ends as one of the records, whole.
  std::vector<std::future<std::string>> ensemble;
  for (int i = 0; i < 8; ++i)
    ensemble.push_back(std::async(std::launch::async, [i] {
      return appeler("sauvegarder_preferences", R"({"preferences":{"langue":"l)" + std::to_string(i) + R"("}})");
    }));
  for (auto& f : ensemble) EXPECT_EQ(f.get(), "ok:null");
  const std::string ecrit = lire(prefs);
  bool un_des_huit = false;
  for (int i = 0; i < 8; ++i) {
    Preferences p;
    p.langue = "l" + std::to_string(i);
    un_des_huit = un_des_huit || ecrit == texte_joli(p);
  }
  EXPECT_TRUE(un_des_huit) << ecrit.substr(0, 200);
  retirer_commandes_etat();
}

// The start's early load answers the first call without the keys of megabytes, naming them,
// and keeps the whole record: those keys come from it when asked for, with the saves made
// since, never from the file read again. A later load (a reloaded page) reads the file and
// answers it whole.
TEST_F(FichiersEtat, premier_chargement_avance) {
  const std::string entree = R"({"id":1,"type":"video","titre":"T","sousTitre":"","qualiteValeur":"720","dateAjout":3})";
  ecrire(prefs, R"({"langue":"en","themeMode":"clair","historique":[)" + entree +
                    R"(],"nombreEcoutes":{"/a":2},"favoris":[{"chemin":"/f","dateAjout":1}],"playlists":[]})");
  const Preferences lu = charger_preferences();
  precharger_preferences();
  enregistrer_commandes_etat();
  // Kept before any call: a partial save is taken on the record as loaded.
  EXPECT_EQ(appeler("sauvegarder_preferences", R"({"changements":{"themeMode":"sombre","nombreEcoutes":{"/a":3}}})"), "ok:null");
  const Json differees = {"favoris", "nombreEcoutes", "playlists", "historique"};
  const Json premier = {{"preferences", preferences_en_json(lu, false)}, {"differees", differees}};
  ASSERT_FALSE(premier["preferences"].contains("historique"));
  EXPECT_EQ(appeler("charger_preferences", "{}"), "ok:" + ecrire_json(premier));
  // The file changed by another hand: the deferred keys are the kept record's.
  const std::string fichier = lire(prefs);
  ecrire(prefs, R"({"langue":"de"})");
  Preferences garde = lu;
  garde.themeMode = "sombre";
  garde.nombreEcoutes["/a"] = 3;
  const Json attendu = preferences_en_json(garde, true);
  ASSERT_EQ(attendu.size(), differees.size());
  EXPECT_EQ(appeler("charger_preferences", R"({"differees":true})"), "ok:" + ecrire_json(attendu));
  EXPECT_EQ(appeler("charger_preferences", R"({"differees":false})"), "ok:" + ecrire_json(preferences_en_json(charger_preferences())));
  ecrire(prefs, fichier);
  EXPECT_EQ(appeler("charger_preferences", "{}"), "ok:" + texte_compact(garde));
  EXPECT_EQ(appeler("charger_preferences", R"({"differees":"oui"})"),
            "err:invalid args `differees` for command `charger_preferences`: invalid type: string \"oui\", expected a "
            "boolean");
  retirer_commandes_etat();
  // A registration without an early load starts with no record: nothing to answer them from.
  enregistrer_commandes_etat();
  EXPECT_EQ(appeler("sauvegarder_preferences", R"({"changements":{"themeMode":"verre"}})"),
            "err:" + std::string(PreferencesGardees::SANS_RECORD_GARDE));
  EXPECT_EQ(appeler("charger_preferences", R"({"differees":true})"),
            "err:" + std::string(commandes::cmd::charger_preferences::SANS_RECORD_GARDE));
  EXPECT_EQ(appeler("charger_preferences", "{}"), "ok:" + texte_compact(garde));
  EXPECT_EQ(appeler("charger_preferences", R"({"differees":true})"), "ok:" + ecrire_json(attendu));
  retirer_commandes_etat();
}

TEST_F(FichiersEtat, sauvegarde_des_seuls_changements_sur_le_record_garde) {
  enregistrer_commandes_etat();
  const std::string sans_record = "err:" + std::string(PreferencesGardees::SANS_RECORD_GARDE);
  // Nothing loaded or written yet: the page must send the whole record.
  ecrire(prefs, R"({"langue":"en","cookiesNavigateur":"firefox","inconnue":[1],"historique":[{"id":1,"type":"video",)"
                R"("titre":"T","sousTitre":"","qualiteValeur":"720","dateAjout":3}]})");
  const std::string fichier = lire(prefs);
  EXPECT_EQ(appeler("sauvegarder_preferences", R"({"changements":{"themeMode":"sombre"}})"), sans_record);
  EXPECT_EQ(appeler("sauvegarder_preferences", "{}"), "err:command sauvegarder_preferences missing required key preferences");
  EXPECT_EQ(lire(prefs), fichier);

  // After the load, the keys sent change a copy of the loaded record; the others are as
  // loaded, and the file is what a whole save of the same state writes.
  ASSERT_TRUE(appeler("charger_preferences", "{}").starts_with("ok:"));
  EXPECT_EQ(appeler("sauvegarder_preferences", R"({"changements":{"themeMode":"sombre","volume":0.5,"absente":1}})"), "ok:null");
  Preferences attendu = charger_preferences();
  EXPECT_EQ(attendu.langue, "en");
  EXPECT_EQ(attendu.historique.size(), 1u);
  EXPECT_EQ(attendu.cookiesNavigateur, "firefox");
  EXPECT_EQ(attendu.themeMode, "sombre");
  EXPECT_EQ(attendu.volume, 0.5);
  EXPECT_EQ(lire(prefs), texte_joli(attendu));
  // A key of no field is not written, as by a whole save; a key left out takes its default.
  EXPECT_EQ(lire(prefs).find("inconnue"), std::string::npos);
  EXPECT_EQ(appeler("sauvegarder_preferences", R"({"changements":{},"retirees":["cookiesNavigateur","volume","absente"]})"),
            "ok:null");
  attendu.cookiesNavigateur = "";
  attendu.volume.reset();
  EXPECT_EQ(lire(prefs), texte_joli(attendu));

  // A bad value is refused as a whole record's is, and changes neither the file nor the
  // kept record.
  const std::string avant = lire(prefs);
  for (const char* mauvais : {R"({"telechargementsSimultanes":-1})", R"({"langue":null})", R"({"favoris":[3]})",
                              R"({"themeMode":"verre","historique":[{"id":"x"}]})", R"({"nombreEcoutes":{"/a":1.5}})"}) {
    const std::string entier = appeler("sauvegarder_preferences", std::string(R"({"preferences":)") + mauvais + "}");
    ASSERT_TRUE(entier.starts_with("err:invalid args `preferences`")) << entier;
    EXPECT_EQ(appeler("sauvegarder_preferences", std::string(R"({"changements":)") + mauvais + "}"), entier) << mauvais;
  }
  EXPECT_EQ(appeler("sauvegarder_preferences", R"({"changements":5})"),
            "err:invalid args `changements` for command `sauvegarder_preferences`: invalid type: integer `5`, expected "
            "struct Preferences");
  EXPECT_EQ(lire(prefs), avant);

  // A write that fails leaves the kept record as it was: the next save starts from it.
  fs::create_symlink("/dev/full", donnees / "preferences.json.tmp");
  EXPECT_EQ(appeler("sauvegarder_preferences", R"({"changements":{"themeMode":"verre"}})"),
            "err:Impossible d'ecrire les preferences : No space left on device");
  EXPECT_EQ(lire(prefs), avant);
  fs::remove(donnees / "preferences.json.tmp");
  EXPECT_EQ(appeler("sauvegarder_preferences", R"({"changements":{"langue":"de"}})"), "ok:null");
  attendu.langue = "de";
  EXPECT_EQ(lire(prefs), texte_joli(attendu));

  // A whole record written becomes the kept one.
  EXPECT_EQ(appeler("sauvegarder_preferences", R"({"preferences":{"langue":"it"}})"), "ok:null");
  EXPECT_EQ(appeler("sauvegarder_preferences", R"({"changements":{"themeMode":"verre"}})"), "ok:null");
  Preferences entier;
  entier.langue = "it";
  entier.themeMode = "verre";
  EXPECT_EQ(lire(prefs), texte_joli(entier));

  // Registering again starts with no kept record.
  enregistrer_commandes_etat();
  EXPECT_EQ(appeler("sauvegarder_preferences", R"({"changements":{"themeMode":"sombre"}})"), sans_record);
  retirer_commandes_etat();
}

TEST_F(FichiersEtat, historique_par_morceaux_sur_le_record_garde) {
  enregistrer_commandes_etat();
  auto entree = [](int id, std::string_view titre) {
    return R"({"id":)" + std::to_string(id) + R"(,"type":"video","titre":")" + std::string(titre) +
           R"(","sousTitre":"","qualiteValeur":"720","dateAjout":)" + std::to_string(id) + "}";
  };
  std::string liste = "[";
  for (int i = 1; i <= 5; ++i) liste += (i > 1 ? "," : "") + entree(i, "T" + std::to_string(i));
  ecrire(prefs, R"({"langue":"en","historique":)" + liste + "]}");
  const std::string sans_record = "err:" + std::string(PreferencesGardees::SANS_RECORD_GARDE);
  const std::string morceaux_seuls = R"({"changements":{},"morceauxHistorique":[{"gardees":[0,1]}]})";
  EXPECT_EQ(appeler("sauvegarder_preferences", morceaux_seuls), sans_record);
  ASSERT_TRUE(appeler("charger_preferences", "{}").starts_with("ok:"));

  // The file is what a whole save of the list the pieces make writes: a new entry first, the
  // second one gone, the fourth changed, the others kept; another key changed beside.
  const std::string modifiee = entree(4, "Quatre");
  EXPECT_EQ(appeler("sauvegarder_preferences", R"({"changements":{"themeMode":"sombre"},"morceauxHistorique":[)"
                                                   R"({"nouvelles":[)" + entree(6, "T6") + R"(]},{"gardees":[0,1]},)"
                                                   R"({"gardees":[2,3]},{"nouvelles":[)" + modifiee + R"(]},{"gardees":[4,5]}]})"),
            "ok:null");
  Preferences attendu = charger_preferences();
  ASSERT_EQ(attendu.historique.size(), 5u);
  std::vector<std::string> titres;
  for (const auto& h : attendu.historique) titres.push_back(h.titre);
  EXPECT_EQ(titres, (std::vector<std::string>{"T6", "T1", "T3", "Quatre", "T5"}));
  EXPECT_EQ(attendu.themeMode, "sombre");
  EXPECT_EQ(attendu.langue, "en");
  const std::string ecrit = lire(prefs);
  EXPECT_EQ(ecrit, texte_joli(attendu));
  EXPECT_EQ(appeler("sauvegarder_preferences", R"({"preferences":)" + texte_compact(attendu) + "}"), "ok:null");
  EXPECT_EQ(lire(prefs), ecrit);
  // No piece: an empty history.
  EXPECT_EQ(appeler("sauvegarder_preferences", R"({"changements":{},"morceauxHistorique":[]})"), "ok:null");
  EXPECT_TRUE(charger_preferences().historique.empty());
  EXPECT_EQ(appeler("sauvegarder_preferences", R"({"preferences":)" + texte_compact(attendu) + "}"), "ok:null");

  // Pieces that don't fit the kept list, or of no known form, change neither the file nor the
  // kept record; a bad new entry is refused with a whole record's text, and the first bad
  // key in byte order is the one told, the pieces standing where the history's key would.
  const std::string different = "err:" + std::string(commandes::cmd::sauvegarder_preferences::HISTORIQUE_GARDE_DIFFERENT);
  const std::string debut = R"({"changements":{},"morceauxHistorique":)";
  const std::string mauvaise = R"({"id":"x"})";
  const std::string entier_mauvais = appeler("sauvegarder_preferences", R"({"preferences":{"historique":[)" + mauvaise + "]}}");
  ASSERT_TRUE(entier_mauvais.starts_with("err:invalid args `preferences`")) << entier_mauvais;
  const std::string favoris_mauvais = appeler("sauvegarder_preferences", R"({"preferences":{"favoris":[3]}})");
  const std::string langue_mauvaise = appeler("sauvegarder_preferences", R"({"preferences":{"langue":5}})");
  ASSERT_NE(favoris_mauvais, langue_mauvaise);
  const std::pair<std::string, std::string> cas[] = {
      {debut + R"([{"gardees":[0,6]}]})", different},
      {debut + R"([{"gardees":[2,3]},{"gardees":[1,2]}]})", different},
      {debut + R"([{"gardees":[0,3]},{"gardees":[2,4]}]})", different},
      {debut + R"([{"gardees":[3,2]}]})", different},
      {debut + R"([{"gardees":[0,1]},{"nouvelles":[)" + mauvaise + "]}]}", entier_mauvais},
      {R"({"changements":{"favoris":[3],"langue":5},"morceauxHistorique":[{"nouvelles":[)" + mauvaise + "]}]}",
       favoris_mauvais},
      {R"({"changements":{"langue":5},"morceauxHistorique":[{"nouvelles":[)" + mauvaise + "]}]}", entier_mauvais},
      {R"({"changements":{"langue":5},"morceauxHistorique":[{"gardees":[0,1]}]})", langue_mauvaise},
      {debut + "5}",
       "err:invalid args `morceauxHistorique` for command `sauvegarder_preferences`: invalid type: integer `5`, expected a "
       "sequence"},
      {debut + R"([{"gardees":[0,1],"nouvelles":[]}]})",
       "err:invalid args `morceauxHistorique` for command `sauvegarder_preferences`: invalid type: map, expected a piece "
       "of the history"},
      {debut + R"([{"gardees":[-1,1]}]})",
       "err:invalid args `morceauxHistorique` for command `sauvegarder_preferences`: invalid type: sequence, expected a "
       "range of the kept history"},
  };
  for (const auto& [args, attendu_texte] : cas) EXPECT_EQ(appeler("sauvegarder_preferences", args), attendu_texte) << args;
  EXPECT_EQ(lire(prefs), ecrit);
  EXPECT_EQ(appeler("sauvegarder_preferences", debut + R"([{"gardees":[1,5]}]})"), "ok:null");
  EXPECT_EQ(charger_preferences().historique.front().titre, "T1");
  retirer_commandes_etat();
}

TEST_F(FichiersEtat, ecoutes_par_morceaux_sur_le_record_garde) {
  enregistrer_commandes_etat();
  // Keys that look like array indexes, one beyond ASCII and one past the others in byte
  // order: the file keeps the map's own order whatever order the change comes in.
  ecrire(prefs, R"({"langue":"en","nombreEcoutes":{"/m/b.mp3":2,"/m/d.mp3":7,"10":1,"2":4}})");
  const std::string sans_record = "err:" + std::string(PreferencesGardees::SANS_RECORD_GARDE);
  const std::string seuls = R"({"changements":{},"morceauxEcoutes":{"changees":{"/m/b.mp3":3}}})";
  EXPECT_EQ(appeler("sauvegarder_preferences", seuls), sans_record);
  ASSERT_TRUE(appeler("charger_preferences", "{}").starts_with("ok:"));

  EXPECT_EQ(appeler("sauvegarder_preferences",
                    R"({"changements":{"themeMode":"sombre"},"morceauxEcoutes":{"changees":{"/m/\u00e9t\u00e9.mp3":1,)"
                    R"("/m/b.mp3":3,"1":9},"retirees":["/m/d.mp3","/m/absent.mp3"]}})"),
            "ok:null");
  Preferences attendu = charger_preferences();
  EXPECT_EQ(attendu.nombreEcoutes, (std::map<std::string, std::uint32_t>{
                                       {"/m/b.mp3", 3}, {"/m/\xC3\xA9t\xC3\xA9.mp3", 1}, {"1", 9}, {"10", 1}, {"2", 4}}));
  EXPECT_EQ(attendu.themeMode, "sombre");
  EXPECT_EQ(attendu.langue, "en");
  const std::string ecrit = lire(prefs);
  EXPECT_EQ(ecrit, texte_joli(attendu));
  // The same counts sent whole, keys in the page's order, write the same bytes.
  EXPECT_EQ(appeler("sauvegarder_preferences",
                    R"({"preferences":{"themeMode":"sombre","langue":"en","nombreEcoutes":{"1":9,"2":4,"10":1,)"
                    R"("/m/b.mp3":3,"/m/\u00e9t\u00e9.mp3":1}}})"),
            "ok:null");
  EXPECT_EQ(lire(prefs), ecrit);

  // A bad count is refused with a whole record's text, the counts standing where their key
  // would in byte order; a change of no known form is refused; neither writes anything.
  const std::string entier_mauvais = appeler("sauvegarder_preferences", R"({"preferences":{"nombreEcoutes":{"/a":-1}}})");
  ASSERT_TRUE(entier_mauvais.starts_with("err:invalid args `preferences`")) << entier_mauvais;
  const std::string langue_mauvaise = appeler("sauvegarder_preferences", R"({"preferences":{"langue":5}})");
  const std::string theme_mauvais = appeler("sauvegarder_preferences", R"({"preferences":{"themeMode":5}})");
  const std::string debut = R"({"changements":{},"morceauxEcoutes":)";
  const std::string forme = "err:invalid args `morceauxEcoutes` for command `sauvegarder_preferences`: invalid type: ";
  const std::pair<std::string, std::string> cas[] = {
      {debut + R"({"changees":{"/a":-1}}})", entier_mauvais},
      {R"({"changements":{"langue":5},"morceauxEcoutes":{"changees":{"/a":-1}}})", langue_mauvaise},
      {R"({"changements":{"themeMode":5},"morceauxEcoutes":{"changees":{"/a":-1}}})", entier_mauvais},
      {R"({"changements":{"themeMode":5},"morceauxEcoutes":{"changees":{"/a":1}}})", theme_mauvais},
      {debut + "5}", forme + "integer `5`, expected a change of the play counts"},
      {debut + R"({"changees":{},"autres":[]}})", forme + "map, expected a change of the play counts"},
      {debut + R"({"retirees":[1]}})", forme + "sequence, expected a sequence of paths"},
  };
  for (const auto& [args, attendu_texte] : cas) EXPECT_EQ(appeler("sauvegarder_preferences", args), attendu_texte) << args;
  EXPECT_EQ(lire(prefs), ecrit);
  // Nor the kept record: the counts applied before the bad key are put back.
  EXPECT_EQ(appeler("sauvegarder_preferences", R"({"changements":{"langue":"de"}})"), "ok:null");
  attendu.langue = "de";
  EXPECT_EQ(lire(prefs), texte_joli(attendu));
  retirer_commandes_etat();
}
