/*
 * Runs scripted fake tools through the three ways of starting a child: a tracked job, a full
 * capture and a line-by-line reader. Jobs keep an entry in the table of RaduvevaState, which the
 * kill functions use to find the process; a cancel that comes too early is kept there as a mark.
 * The tests follow that entry from launch to removal, along with the process groups, work files
 * and events around it. Most scripts print a word or write a file once they are ready, and the
 * test waits for it before it kills or changes anything.
 */
#include "tools/processus.hpp"

#include <signal.h>
#include <sys/stat.h>

#include <atomic>
#include <thread>

#include "aide_outils.hpp"
#include "tools/chemins.hpp"

namespace fs = std::filesystem;

namespace {
// Runs one job to its end with a fixed folder, tag and argument pair. "b c" holds a space to show
// that arguments reach the tool unsplit.
auto executer(RaduvevaState& etat, std::uint64_t id, const std::string& outil = "yt-dlp",
              std::optional<fs::path> impression = std::nullopt) {
  return aide::executer(
      executer_processus(etat, id, dossier_bin() / outil, {"-a", "b c"}, "/sortie", "[etiquette]", std::move(impression)));
}
// A finished run must have taken its own entry out, so many tests end with this check.
bool table_vide(RaduvevaState& etat) {
  return etat.processus.avec([](auto& t) { return t.empty(); });
}

// Gone, reaped by init or at worst a zombie.
bool disparu(pid_t pid) {
  // Signal 0 delivers nothing and just tests whether the pid can be signalled.
  if (kill(pid, 0) != 0) return true;
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string s((std::istreambuf_iterator<char>(stat)), {});
  // The state letter follows the command name in parentheses, as in "123 (sleep) Z 1", so ") Z"
  // marks a zombie. If the file could not be read the text is empty and the answer is false; the
  // polling caller then asks again.
  return s.find(") Z") != std::string::npos;
}

// A group's SIGKILL is sent, not waited for: a member reparented away from us may take a
// moment to die once its leader has been reaped.
bool disparait(pid_t pid) {
  // Up to 100 waits of 50 ms, so about 5 s before giving up.
  for (int i = 0; i < 100; ++i) {
    if (disparu(pid)) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return false;
}

// The lines of a file once it has `n` of them (the bound guards against a hang).
std::vector<std::string> lignes_attendues(const fs::path& fichier, std::size_t n) {
  // 600 waits of 50 ms make a bound of about 30 s. After it the lines found so far are returned,
  // so the caller has to check the count.
  for (int i = 0; i < 600; ++i) {
    auto l = aide::Bac::lignes(fichier);
    if (l.size() >= n) return l;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return aide::Bac::lignes(fichier);
}

// A tool that starts a grandchild in its group and notes both numbers.
std::string scenario_avec_petit_enfant(const fs::path& pids) {
  // $! is the background sleep and $$ the shell itself. Appending lets two runs of the script
  // share one file, and the final wait keeps the shell alive as group leader until it is killed.
  return "sleep 60 & echo $! >> '" + pids.string() + "'; echo $$ >> '" + pids.string() + "'; wait\n";
}
}  // namespace

TEST(Processus, chaque_enfant_demarre_dans_le_dossier_prive) {
  aide::Bac bac;
  aide::Evenements ev;
  RaduvevaState etat;
  const fs::path pwd = bac.racine() / "pwd";
  bac.scenario("yt-dlp", "pwd > '" + pwd.string() + "'\n");
  // The host's own working folder holds a tool configuration: no child may start there.
  const fs::path hote = fs::current_path();
  // The relative launcher below finds "bin/yt-dlp" from this folder, so the change must come
  // before the loop.
  fs::current_path(aide::FACTICES.parent_path());
  const std::vector<std::pair<const char*, std::function<bool()>>> lanceurs = {
      {"job", [&] { return executer(etat, 1).ok(); }},
      {"capture", [&] { return aide::executer(executer_capture(dossier_bin() / "yt-dlp", {}, EnvironnementEnfant::herite)).has_value(); }},
      {"lignes", [&] { return aide::executer(executer_avec_lignes(dossier_bin() / "yt-dlp", {}, 3, {})).ok(); }},
      // A relative program is found from the host's folder, not the child's.
      {"relatif", [&] { return aide::executer(executer_capture("bin/yt-dlp", {}, EnvironnementEnfant::herite)).has_value(); }},
  };
  for (const auto& [nom, lancer] : lanceurs) {
    // Without this, a launcher whose script never ran would pass on the line left by the one
    // before.
    fs::remove(pwd);
    ASSERT_TRUE(lancer()) << nom;
    EXPECT_EQ(aide::Bac::lignes(pwd), std::vector<std::string>{dossier_travail().string()}) << nom;
  }
  struct stat s {};
  ASSERT_EQ(::stat(dossier_travail().c_str(), &s), 0);
  // The private folder is open to its owner alone, whatever the umask.
  EXPECT_EQ(s.st_mode & 0777, 0700u);

  // A folder that can't be ours (here a file in its place): the root, which only root writes.
  fs::remove_all(dossier_travail());
  aide::Bac::ecrire(dossier_travail(), "");
  ASSERT_TRUE(executer(etat, 1).ok());
  EXPECT_EQ(aide::Bac::lignes(pwd), std::vector<std::string>{"/"});
  // The working folder belongs to the whole process, so later tests need the old one back.
  fs::current_path(hote);
}

TEST(Processus, l_arret_tue_chaque_groupe_avec_ses_petits_enfants) {
  aide::Bac bac;
  aide::Evenements ev;
  const fs::path pids = bac.racine() / "pids";
  bac.scenario("yt-dlp", scenario_avec_petit_enfant(pids));
  RaduvevaState etat;
  auto job = aide::lancer(executer_processus(etat, 8, dossier_bin() / "yt-dlp", {}, "/d", "[n]", std::nullopt));
  // The second child goes through the line reader, which is given no state, so the stop must also
  // know groups that have no entry in the job table.
  auto lignes = aide::lancer(executer_avec_lignes(dossier_bin() / "yt-dlp", {}, 9, {}));
  // Two scripts each note a sleep and a shell, hence four pids. Stopping before all four are
  // written could miss a grandchild.
  auto vus = lignes_attendues(pids, 4);
  ASSERT_EQ(vus.size(), 4u);
  arreter_tous_les_enfants();
  // 137 is 128 + 9, the shell's way of reporting a death by SIGKILL.
  EXPECT_EQ(job.get()->erreur(), "Le process a quitte avec une erreur (code 137).");
  EXPECT_EQ(**lignes.get(), 137);
  for (const auto& pid : vus) EXPECT_TRUE(disparait(std::stoi(pid))) << pid;
  // Nothing left to stop: the reaped groups were forgotten.
  arreter_tous_les_enfants();
}

// At the quit, the killed jobs' empty work files go; a partial file with bytes stays for a
// resume, and so does every file of another tag.
TEST(Processus, l_arret_retire_les_fichiers_de_travail_vides) {
  aide::Bac bac;
  aide::Evenements ev;
  RaduvevaState etat;
  const fs::path d = bac.racine() / "sortie";
  fs::create_directories(d);
  aide::Bac::ecrire(d / "Autre [p].temp.webm", "");
  // Four files cover the cases: one .part holding a byte, two empty work files (.temp and a
  // fragment), and an empty file with a final name. The first and the last must survive, the two
  // empty work files must go.
  bac.scenario("yt-dlp", "cd '" + d.string() + "'; printf x > 'Clip [n].f1.mp4.part'; : > 'Clip [n].temp.webm'; "
                         ": > 'Clip [n].f2.webm.part-Frag3.part'; : > 'Clip [n].webm'; echo pret; sleep 60\n");
  auto job = aide::lancer(executer_processus(etat, 8, dossier_bin() / "yt-dlp", {}, d.string(), "[n]", std::nullopt));
  // The word is printed after the files are made, so the stop can't come before they exist.
  ASSERT_TRUE(ev.attendre_journal(R"("pret")"));
  // A playlist video notes its folder and tag through its follow-up.
  bac.scenario("yt-dlp", "cd '" + d.string() + "'; : > 'V [p-1].mp4.part'; echo pret2; sleep 60\n");
  SuiviEnfant suivi;
  suivi.dossier = d;
  suivi.tag = "[p-1]";
  std::atomic<bool> pret2 = false;
  // This child's stdout goes to the callback instead of the journal, so readiness is passed
  // through an atomic that the test thread polls.
  suivi.ligne_sortie = [&](std::string l) { pret2 = pret2 || l.starts_with("pret2"); };
  auto lignes = aide::lancer(executer_avec_lignes(dossier_bin() / "yt-dlp", {}, 9, std::move(suivi)));
  for (int i = 0; i < 600 && !pret2; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  ASSERT_TRUE(pret2);
  arreter_tous_les_enfants();
  EXPECT_EQ(job.get()->erreur(), "Le process a quitte avec une erreur (code 137).");
  EXPECT_EQ(**lignes.get(), 137);
  // The empty file of [p-1] is gone as well, which shows that the folder and tag given through the
  // follow-up were used.
  EXPECT_EQ(aide::noms_du_dossier(d), (std::vector<std::string>{"Autre [p].temp.webm", "Clip [n].f1.mp4.part", "Clip [n].webm"}));
}

// What counts is the text after the tag: ".part" before it does not make a work file, and a
// finished stream such as ".f137.mp4" is not one either. The tag must match with its brackets, so
// [n1] is not [n].
TEST(Processus, fichiers_de_travail_d_un_tag) {
  struct Cas {
    const char* nom;
    bool attendu;
  } cas[] = {
      {"Clip [n].mp4.part", true},         {"Clip [n].f137.mp4.ytdl", true}, {"Clip [n].mp4.part-Frag12", true},
      {"Clip [n].temp.webm", true},        {"Clip [n].mp4", false},          {"Clip [n].f137.mp4", false},
      {"Clip [n1].mp4.part", false},       {"Clip.part [n].mp4", false},     {"[n] x [n].part", true},
  };
  for (const auto& c : cas) EXPECT_EQ(est_fichier_de_travail(c.nom, "[n]"), c.attendu) << c.nom;
  // An empty tag must match nothing, or a cleanup without a tag would reach the partial files of
  // other downloads.
  EXPECT_FALSE(est_fichier_de_travail("x.part", ""));
}

// The host killed outright: the guard it forked at start kills the groups it left. The
// host is a re-run of this test binary, so that it forks from a single thread as the
// application does.
TEST(GardienDeathTest, l_hote_tue_laisse_le_gardien_tuer_ses_groupes) {
  // In this style the child runs the binary again and goes through the body from the top, up to
  // EXPECT_EXIT.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // Set by the first process and inherited by the re-run, so it tells the two apart and gives both
  // the same pid file.
  const char* deja = std::getenv("TEST_GARDIEN_PIDS");
  std::optional<aide::Bac> bac;
  if (!deja) bac.emplace();
  const fs::path pids = deja ? fs::path(deja) : bac->racine() / "pids";
  if (!deja) {
    setenv("TEST_GARDIEN_PIDS", pids.c_str(), 1);
    bac->scenario("yt-dlp", scenario_avec_petit_enfant(pids));
  }
  // The guard is started before the job, so that it exists when the first group is made. The two
  // pids must be on disk before SIGKILL, which lets the host run no cleanup of its own: what kills
  // the group afterwards is the guard.
  EXPECT_EXIT(
      {
        demarrer_gardien_enfants();
        RaduvevaState etat;
        auto job = aide::lancer(executer_processus(etat, 8, dossier_bin() / "yt-dlp", {}, "/d", "[n]", std::nullopt));
        lignes_attendues(pids, 2);
        raise(SIGKILL);
      },
      ::testing::KilledBySignal(SIGKILL), "");
  // If it stayed set, a repeated run in this process would take itself for the child.
  unsetenv("TEST_GARDIEN_PIDS");
  auto vus = aide::Bac::lignes(pids);
  ASSERT_EQ(vus.size(), 2u);
  for (const auto& pid : vus) EXPECT_TRUE(disparait(std::stoi(pid))) << pid;
}

TEST(Processus, outil_absent_diagnostics_puis_erreur_de_lancement) {
  aide::Bac bac;
  aide::Evenements ev;
  RaduvevaState etat;
  etat.annulations_anticipees.avec([](auto& s) { s.insert(9); });
  auto r = executer(etat, 9, "absent");
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.erreur(), "Impossible de lancer le process : No such file or directory (os error 2)");
  auto e = ev.tous();
  // Both diagnostic lines are logged before the launch is tried, so they appear even for a program
  // that does not exist.
  ASSERT_EQ(e.size(), 2u);
  EXPECT_EQ(e[0].second, "\"[DIAGNOSTIC] Commande : \\\"" + (dossier_bin() / "absent").string() + R"(\" \"-a\" \"b c\"")");
  EXPECT_TRUE(table_vide(etat));
  // The cancel mark stays and stops the next run under that id.
  EXPECT_TRUE(etat.annulations_anticipees.avec([](auto& s) { return s.count(9) == 1; }));
}

TEST(Processus, annulation_avant_demarrage_est_retenue) {
  aide::Bac bac;
  aide::Evenements ev;
  bac.scenario("yt-dlp", "echo ligne; sleep 30\n");
  RaduvevaState etat;
  etat.annulations_anticipees.avec([](auto& s) { s.insert(4); });
  // The mark was set before any entry existed. The run has to notice it, report the cancel and use
  // the mark up, or the next run under id 4 would be stopped too. The 30 s sleep makes a missed
  // mark show.
  auto r = executer(etat, 4);
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.erreur(), "Telechargement annule.");
  EXPECT_TRUE(table_vide(etat));
  EXPECT_TRUE(etat.annulations_anticipees.avec([](auto& s) { return s.empty(); }));
  EXPECT_TRUE(ev.sorties().empty());
}

TEST(Processus, codes_de_sortie_et_environnement_nettoye) {
  aide::Bac bac;
  aide::Evenements ev;
  setenv("SECRET_DU_HOTE", "x", 1);
  RaduvevaState etat;
  // The fake tool takes its exit status from this file.
  aide::Bac::ecrire(bac.factices() / "yt-dlp.code", "2");
  auto r = executer(etat, 1);
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.erreur(), "Le process a quitte avec une erreur (code 2).");
  EXPECT_EQ(bac.arguments("yt-dlp"), (std::vector<std::string>{"-a", "b c"}));
  auto env = bac.environnement("yt-dlp");
  for (const char* attendu : {"PYTHONIOENCODING=utf-8", "PYTHONUTF8=1"})
    EXPECT_NE(std::find(env.begin(), env.end(), attendu), env.end()) << attendu;
  for (const auto& v : env) EXPECT_EQ(v.find("SECRET_DU_HOTE"), std::string::npos);

  // A tool killed by a signal has no exit status, so 128 + 9 is reported in its place.
  bac.scenario("yt-dlp", "kill -9 $$\n");
  r = executer(etat, 1);
  EXPECT_EQ(r.erreur(), "Le process a quitte avec une erreur (code 137).");
  EXPECT_TRUE(table_vide(etat));
}

TEST(Processus, fichier_d_impression_lu_et_supprime_et_ancien_ecarte) {
  aide::Bac bac;
  RaduvevaState etat;
  ASSERT_TRUE(preparer_dossier_prive(dossier_impressions()).ok());
  fs::path impression = fichier_impression(5);
  // A line left there by an earlier run must not pass for this run's file.
  aide::Bac::ecrire(impression, "/ancien.mp4\n");
  // The script writes nothing this time, so the old path must have been removed before the launch:
  // the run succeeds with no path.
  auto r = executer(etat, 5, "yt-dlp", impression);
  ASSERT_TRUE(r.ok()) << r.erreur();
  EXPECT_EQ(r->message, "Telechargement termine.");
  EXPECT_EQ(r->chemin, std::nullopt);

  // The path comes back without its line end and with its UTF-8 bytes intact, and the file is
  // removed once read.
  bac.scenario("yt-dlp", "printf '/v/vid\\xc3\\xa9o [x].mp4\\n' > '" + impression.string() + "'\n");
  r = executer(etat, 5, "yt-dlp", impression);
  ASSERT_TRUE(r.ok()) << r.erreur();
  EXPECT_EQ(r->chemin, "/v/vid\xC3\xA9o [x].mp4");
  EXPECT_FALSE(fs::exists(impression));
  r = executer(etat, 5);
  ASSERT_TRUE(r.ok());
  EXPECT_EQ(r->chemin, std::nullopt);
}

TEST(Processus, tuer_emporte_les_enfants_de_l_outil) {
  aide::Bac bac;
  aide::Evenements ev;
  fs::path pids = bac.racine() / "pids";
  // The pid is written before the word is printed, so the file can be read as soon as the journal
  // shows it.
  bac.scenario("yt-dlp", "sleep 60 & echo $! > '" + pids.string() + "'; echo pret; wait\n");
  RaduvevaState etat;
  auto futur = aide::lancer(executer_processus(etat, 8, dossier_bin() / "yt-dlp", {}, "/d", "[n]", std::nullopt));
  ASSERT_TRUE(ev.attendre_journal(R"("pret")"));
  pid_t petit_enfant = std::stoi(aide::Bac::lignes(pids).at(0));
  // The kill hands back the folder and tag of the entry, while the job itself still ends through
  // its own future.
  auto tue = aide::executer(tuer_processus(etat, 8));
  ASSERT_TRUE(tue.has_value());
  EXPECT_EQ(tue->first, "/d");
  EXPECT_EQ(tue->second, "[n]");
  auto r = std::move(*futur.get());
  EXPECT_EQ(r.erreur(), "Le process a quitte avec une erreur (code 137).");
  EXPECT_TRUE(table_vide(etat));
  // The grandchild was ours too.
  EXPECT_TRUE(disparait(petit_enfant));
}

// The declared work file goes with a cancelled run only, and only once the child is gone:
// a killed writer could otherwise recreate it. A pause's kill keeps it for the resume.
TEST(Processus, le_cancel_retire_le_fichier_de_travail_declare) {
  aide::Bac bac;
  aide::Evenements ev;
  RaduvevaState etat;
  const fs::path travail = bac.racine() / "x [n].part";
  for (bool annulation : {false, true}) {
    // A different word for each round: the events of the first round are still there and would
    // satisfy the second wait at once.
    const std::string pret = annulation ? "pret-cancel" : "pret-pause";
    bac.scenario("yt-dlp", ": > '" + travail.string() + "'; echo " + pret + "; sleep 60\n");
    auto futur = aide::lancer(
        executer_processus(etat, 8, dossier_bin() / "yt-dlp", {}, bac.racine().string(), "[n]", std::nullopt, travail));
    ASSERT_TRUE(ev.attendre_journal("\"" + pret + "\""));
    // tuer_processus is the cancel and tuer_arbre the pause's kill. Both end the run with the same
    // error text; the work file tells them apart.
    if (annulation) aide::executer(tuer_processus(etat, 8));
    else tuer_arbre(etat, 8);
    EXPECT_EQ(futur.get()->erreur(), texte_quitte_en_erreur(CODE_TUE));
    EXPECT_EQ(fs::exists(travail), !annulation) << annulation;
  }
}

TEST(Processus, tuer_sans_entree_ou_sans_pid) {
  aide::Bac bac;
  RaduvevaState etat;
  EXPECT_EQ(aide::executer(tuer_processus(etat, 1)), std::nullopt);
  // An entry without a pid has nothing to kill, but its folder and tag are still returned and the
  // entry stays in the table.
  etat.processus.avec([](auto& t) { t[2] = ProcessusEnCours{"/d", "[n]", std::nullopt}; });
  auto r = aide::executer(tuer_processus(etat, 2));
  ASSERT_TRUE(r.has_value());
  EXPECT_EQ(r->second, "[n]");
  EXPECT_EQ(etat.processus.avec([](auto& t) { return t.size(); }), 1u);
}

TEST(Processus, chaque_passe_ne_retire_que_sa_propre_entree) {
  aide::Bac bac;
  aide::Evenements ev;
  RaduvevaState etat;
  // An entry that a pause cleared stays after its run; a later run replaces it and removes
  // its own at its end.
  fs::path suite = bac.racine() / "suite";
  // The loop holds the child alive until the test creates the file, so the entry can be changed
  // while the run is in progress.
  bac.scenario("yt-dlp", "echo pret; while [ ! -e '" + suite.string() + "' ]; do sleep 0.05; done\n");
  auto futur = aide::lancer(executer_processus(etat, 6, dossier_bin() / "yt-dlp", {}, "/d", "[n]", std::nullopt));
  ASSERT_TRUE(ev.attendre_journal(R"("pret")"));
  // With its pid cleared, the entry no longer matches the ending run, which must then leave it
  // alone.
  etat.processus.avec([](auto& t) { t.at(6).pid.reset(); });
  aide::Bac::ecrire(suite, "");
  EXPECT_TRUE(futur.get()->ok());
  EXPECT_EQ(etat.processus.avec([](auto& t) { return t.count(6); }), 1u);
  bac.scenario("yt-dlp", "exit 0\n");
  EXPECT_TRUE(executer(etat, 6).ok());
  EXPECT_TRUE(table_vide(etat));
}

TEST(Capture, sorties_entieres_et_code_sans_evenement) {
  aide::Bac bac;
  aide::Evenements ev;
  bac.scenario("ffmpeg", "printf 'a\\nb'; printf 'e' >&2; exit 3\n");
  // The bytes come back whole, without splitting into lines, and status 3 is an ordinary result.
  // An empty optional stands for a launch that failed.
  auto r = aide::executer(executer_capture(dossier_bin() / "ffmpeg", {"-x"}, EnvironnementEnfant::herite));
  ASSERT_TRUE(r.has_value());
  EXPECT_EQ(r->sortie, "a\nb");
  EXPECT_EQ(r->erreur, "e");
  EXPECT_EQ(r->code, 3);
  EXPECT_TRUE(ev.tous().empty());
  EXPECT_EQ(aide::executer(executer_capture(dossier_bin() / "absent", {}, EnvironnementEnfant::herite)), std::nullopt);
}

TEST(AvecLignes, sortie_lue_par_l_appelant_et_erreur_en_evenements) {
  aide::Bac bac;
  aide::Evenements ev;
  bac.scenario("yt-dlp", "printf '[download]  5.0%% of 1MiB\\rfin'; printf '[download]  7.0%% of 1MiB\\n' >&2; exit 4\n");
  std::vector<std::string> lignes;
  pid_t vu = 0;
  bool termine = false;
  // The fields are positional: start with the pid, end, then line; the last three stay empty. As
  // no callback takes the remainder, the unfinished "fin" arrives as an ordinary line.
  auto r = aide::executer(executer_avec_lignes(dossier_bin() / "yt-dlp", {"x"}, 11,
                                               SuiviEnfant{[&](pid_t p) { vu = p; }, [&] { termine = true; },
                                                           [&](std::string l) { lignes.push_back(std::move(l)); }, {}, {}, {}}));
  ASSERT_TRUE(r.ok()) << r.erreur();
  EXPECT_EQ(*r, 4);
  EXPECT_GT(vu, 0);
  EXPECT_TRUE(termine);
  EXPECT_EQ(lignes, (std::vector<std::string>{"[download]  5.0% of 1MiB", "fin"}));
  ASSERT_TRUE(ev.attendre_journal(R"("[download]  7.0% of 1MiB")"));
  // For a stderr line the progress event comes before the log line. stdout raised no event, since
  // its lines went to the caller.
  EXPECT_EQ(ev.tous().front(),
            (std::pair<std::string, std::string>{"telechargement-progres", R"({"id":11,"pourcentage":7.0,"vitesse_mo_s":null})"}));
  auto absent = aide::executer(executer_avec_lignes(dossier_bin() / "absent", {}, 1, {}));
  // The system's text comes back bare, without the prefix that a job puts before it.
  EXPECT_EQ(absent.erreur(), "No such file or directory (os error 2)");
}

TEST(AvecLignes, le_reste_sans_fin_de_ligne_va_a_son_propre_rappel) {
  aide::Bac bac;
  aide::Evenements ev;
  bac.scenario("yt-dlp", "printf '[download]  5.0%% of 1MiB\\n[download]  9.'\n");
  std::vector<std::string> lignes, restes;
  SuiviEnfant suivi;
  suivi.ligne_sortie = [&](std::string l) { lignes.push_back(std::move(l)); };
  // With this callback set, the cut-off "9." is kept apart from whole lines and can't be read as a
  // percentage.
  suivi.reste_sortie = [&](std::string l) { restes.push_back(std::move(l)); };
  auto r = aide::executer(executer_avec_lignes(dossier_bin() / "yt-dlp", {"x"}, 12, std::move(suivi)));
  ASSERT_TRUE(r.ok()) << r.erreur();
  EXPECT_EQ(lignes, (std::vector<std::string>{"[download]  5.0% of 1MiB"}));
  EXPECT_EQ(restes, (std::vector<std::string>{"[download]  9."}));
}
