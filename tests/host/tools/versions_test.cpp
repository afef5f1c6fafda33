/*
 * Checks how the yt-dlp and ffmpeg versions are read, how yt-dlp is updated and how its release
 * address is built. Banner parsing runs on plain strings, while the tests of the tools set up an
 * aide::Bac and run each task through aide::executer. Files named after a tool, ending in .sortie,
 * .erreur or .code, set what the fake tool prints and its exit code. They and the environment
 * persist between steps, so the order inside a test matters.
 */
#include "tools/versions.hpp"

#include <cstdio>

#include "aide_outils.hpp"
#include "tools/chemins.hpp"

namespace {
// The shell runs the command, hence the quotes callers put around paths. Only standard output is
// returned, with its final newline.
std::string sortie_de(const std::string& commande) {
  std::string texte;
  FILE* f = popen(commande.c_str(), "r");
  char tampon[256];
  while (std::fgets(tampon, sizeof tampon, f)) texte += tampon;
  pclose(f);
  return texte;
}
}  // namespace

TEST(Versions, version_d_ffmpeg_dans_sa_banniere) {
  // The version must follow exactly one space and stops at a hyphen or space: 5.1.6-0+deb12u1
  // gives 5.1.6. The first line starting with the phrase decides, even when it holds no version.
  struct Cas {
    const char* texte;
    std::optional<std::string> attendu;
  } cas[] = {
      {"ffmpeg version 6.1.1-static https://x Copyright\r\nbuilt with gcc", "6.1.1"},
      {"ffmpeg version N-112233-gabc Copyright", "N"},
      {"ffmpeg version  6.1 Copyright", std::nullopt},
      {"ffmpeg version 7.0", "7.0"},
      {"\nlibavutil 58\nffmpeg version 5.1.6-0+deb12u1 Copyright", "5.1.6"},
      {"built on ffmpeg version 6.1\nnothing", std::nullopt},
      {"ffmpeg version \nffmpeg version 6.0", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& c : cas) EXPECT_EQ(lire_version_ffmpeg(c.texte), c.attendu) << c.texte;
}

TEST(Versions, vrais_outils_installes) {
  aide::Bac bac(aide::VRAIS);
  std::string yt = sortie_de("'" + chemin_yt_dlp().string() + "' --version");
  while (!yt.empty() && (yt.back() == '\n' || yt.back() == ' ')) yt.pop_back();
  EXPECT_EQ(aide::executer(version_locale_yt_dlp()), yt);
  std::string banniere = sortie_de("'" + chemin_ffmpeg().string() + "' -version");
  auto v = aide::executer(version_locale_ffmpeg());
  ASSERT_TRUE(v.has_value());
  // Searching backwards from position 0 can only match at the start, so this is a prefix test.
  EXPECT_EQ(banniere.rfind("ffmpeg version " + *v, 0), 0u) << banniere.substr(0, 60);
}

TEST(Versions, outils_absents_ou_muets_donnent_rien) {
  aide::Bac bac(std::filesystem::path("/nulle/part"));
  EXPECT_EQ(aide::executer(version_locale_yt_dlp()), std::nullopt);
  EXPECT_EQ(aide::executer(version_locale_ffmpeg()), std::nullopt);
  // From here the tools do start, so blank output alone must give no version.
  setenv("VANTELOR_DOSSIER_BIN", aide::FACTICES.c_str(), 1);
  aide::Bac::ecrire(bac.factices() / "yt-dlp.sortie", " \n");
  EXPECT_EQ(aide::executer(version_locale_yt_dlp()), std::nullopt);
  // ffmpeg's banner may come on stderr.
  aide::Bac::ecrire(bac.factices() / "ffmpeg.erreur", "ffmpeg version 4.4 Copyright\n");
  EXPECT_EQ(aide::executer(version_locale_ffmpeg()), "4.4");
  EXPECT_EQ(bac.arguments("ffmpeg"), std::vector<std::string>{"-version"});
}

TEST(Versions, mise_a_jour_par_le_lanceur) {
  aide::Bac bac;
  aide::Evenements ev;
  RaduvevaState etat;
  // As a distribution's build answers: it refuses to replace itself.
  aide::Bac::ecrire(bac.factices() / "yt-dlp.erreur", "ERROR: You installed yt-dlp with a package manager\n");
  aide::Bac::ecrire(bac.factices() / "yt-dlp.code", "1");
  auto r = aide::executer(mettre_a_jour_yt_dlp(etat));
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.erreur(), "Le process a quitte avec une erreur (code 1).");
  EXPECT_EQ(bac.arguments("yt-dlp"), std::vector<std::string>{"-U"});
  EXPECT_TRUE(ev.attendre_journal(R"("ERROR: You installed yt-dlp with a package manager")"));
  // The command is logged before any output of the tool. Payloads are JSON strings, hence the
  // escaped quotes.
  EXPECT_EQ(ev.tous().front().second, "\"[DIAGNOSTIC] Commande : \\\"" + chemin_yt_dlp().string() + "\\\" \\\"-U\\\"\"");

  // The error text is still in place, so the exit code alone decides success.
  aide::Bac::ecrire(bac.factices() / "yt-dlp.code", "0");
  r = aide::executer(mettre_a_jour_yt_dlp(etat));
  ASSERT_TRUE(r.ok()) << r.erreur();
  EXPECT_EQ(*r, "Mise a jour de yt-dlp terminee.");
  EXPECT_TRUE(etat.processus.avec([](auto& t) { return t.empty(); }));

  // Here the launch itself fails, which gives a different message from a tool that exits with an
  // error.
  setenv("VANTELOR_DOSSIER_BIN", "/nulle/part", 1);
  r = aide::executer(mettre_a_jour_yt_dlp(etat));
  EXPECT_EQ(r.erreur(), "Impossible de lancer le process : No such file or directory (os error 2)");
}

TEST(Versions, identifiants_de_l_hote_a_part_de_ceux_de_l_interface) {
  aide::Bac bac;
  aide::Evenements ev;
  RaduvevaState etat;
  std::uint64_t a = prochain_id_tache(), b = prochain_id_tache();
  EXPECT_EQ(b, a + 1);
  EXPECT_LT(b, MARQUE_TACHE_HOTE);
  // The interface's job b + 1, cancelled before it started, is not the update numbered b + 1.
  etat.annulations_anticipees.avec([&](auto& s) { s.insert(b + 1); });
  auto r = aide::executer(mettre_a_jour_yt_dlp(etat));
  EXPECT_TRUE(r.ok()) << r.erreur();
  EXPECT_TRUE(etat.annulations_anticipees.avec([&](auto& s) { return s.count(b + 1) == 1; }));
  // With a = 5 and b = 6, the update took 7, so 8 comes next.
  EXPECT_EQ(prochain_id_tache(), b + 2);
}

TEST(Versions, adresse_du_flux_des_versions) {
  unsetenv("VANTELOR_FLUX_YT_DLP");
  EXPECT_EQ(adresse_flux_yt_dlp(), "https://api.github.com/repos/yt-dlp/yt-dlp/releases/latest");
  setenv("VANTELOR_FLUX_YT_DLP", "http://127.0.0.1:8123/", 1);
  EXPECT_EQ(adresse_flux_yt_dlp(), "http://127.0.0.1:8123/repos/yt-dlp/yt-dlp/releases/latest");
  // The environment belongs to the whole process, so a later test would otherwise inherit this
  // address.
  unsetenv("VANTELOR_FLUX_YT_DLP");
}
