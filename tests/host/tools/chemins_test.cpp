/*
 * Checks where the program finds its tools and puts its temporary folders, then how it prepares
 * those folders and reads a print file back. The paths follow environment variables, which the
 * whole process shares, so each test first builds a Bac for a known start and only then changes
 * what it needs. Expected paths are rebuilt by hand from the Bac root and the effective user id,
 * and compared with what the functions return after each change.
 */
#include "tools/chemins.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include "aide_outils.hpp"

namespace fs = std::filesystem;

TEST(Chemins, dossier_des_outils_a_cote_de_l_executable_ou_force) {
  aide::Bac bac;
  // Bac has just set this variable, and the default beside the running executable shows only once
  // it is gone.
  unsetenv("VANTELOR_DOSSIER_BIN");
  fs::path exe = fs::read_symlink("/proc/self/exe");
  EXPECT_EQ(dossier_bin(), exe.parent_path() / "bin");
  EXPECT_EQ(chemin_yt_dlp(), exe.parent_path() / "bin/yt-dlp");
  // The space must not split the path: the deno option stays two arguments, the second holding the
  // whole path.
  setenv("VANTELOR_DOSSIER_BIN", "/opt/mes outils/bin", 1);
  EXPECT_EQ(chemin_ffmpeg(), "/opt/mes outils/bin/ffmpeg");
  EXPECT_EQ(chemin_ffprobe(), "/opt/mes outils/bin/ffprobe");
  EXPECT_EQ(arguments_deno(), (std::vector<std::string>{"--js-runtimes", "deno:/opt/mes outils/bin/deno"}));
}

TEST(Chemins, dossiers_temporaires_et_fichier_d_impression) {
  aide::Bac bac;
  const std::string uid = "-" + std::to_string(geteuid());
  EXPECT_EQ(dossier_decoupe(), bac.racine() / ("vantelor-download-decoupe" + uid));
  EXPECT_EQ(dossier_travail(), bac.racine() / ("vantelor-download-travail" + uid));
  EXPECT_EQ(fichier_impression(42), bac.racine() / ("vantelor-download-impressions" + uid) / "42.txt");
  // The largest 64-bit unsigned value, which a signed or narrower conversion would print
  // differently.
  EXPECT_EQ(fichier_impression(18446744073709551615u).filename(), "18446744073709551615.txt");
  EXPECT_EQ(fichier_impression_hote(1), bac.racine() / ("vantelor-download-impressions" + uid) / "hote-1.txt");
  // Asking for the paths above has created nothing on disk.
  EXPECT_FALSE(fs::exists(dossier_impressions()));
}

// The print and working folders go into the account's run-time folder only when it is
// its own private folder; the cut folder, which holds whole videos, never does.
TEST(Chemins, dossier_d_execution_seulement_s_il_est_prive) {
  aide::Bac bac;
  const std::string uid = "-" + std::to_string(geteuid());
  const fs::path prive = bac.racine() / "run", ouvert = bac.racine() / "ouvert", lien = bac.racine() / "lien";
  fs::create_directory(prive);
  fs::create_directory(ouvert);
  // Modes given at creation pass through the umask, so they are set explicitly here.
  chmod(prive.c_str(), 0700);
  chmod(ouvert.c_str(), 0755);
  fs::create_directory_symlink(prive, lien);
  aide::Bac::ecrire(bac.racine() / "fichier", "");
  // The link is refused although its target is the accepted folder; a relative, empty or absent
  // path and a plain file also fall back to TMPDIR.
  struct Cas {
    std::string valeur;
    bool retenu;
  } cas[] = {{prive.string(), true},   {ouvert.string(), false}, {lien.string(), false},
             {"run", false},           {"", false},              {(bac.racine() / "fichier").string(), false},
             {(bac.racine() / "absent").string(), false}};
  for (const auto& c : cas) {
    setenv("XDG_RUNTIME_DIR", c.valeur.c_str(), 1);
    const fs::path base = c.retenu ? fs::path(c.valeur) : bac.racine();
    // The user id is added only under TMPDIR; for id 1000 the folder ends in impressions-1000
    // there, and in impressions in the private folder.
    const std::string suffixe = c.retenu ? "" : uid;
    EXPECT_EQ(fichier_impression(7), base / ("vantelor-download-impressions" + suffixe) / "7.txt") << c.valeur;
    EXPECT_EQ(dossier_travail(), base / ("vantelor-download-travail" + suffixe)) << c.valeur;
    EXPECT_EQ(dossier_decoupe(), bac.racine() / ("vantelor-download-decoupe" + uid)) << c.valeur;
  }
  // Giving a folder to another account takes root, so other users skip this case.
  if (geteuid() == 0) {
    // Another account's run-time folder, 0700 as its own should be.
    ASSERT_EQ(chown(prive.c_str(), 65534, 65534), 0);
    setenv("XDG_RUNTIME_DIR", prive.c_str(), 1);
    EXPECT_EQ(dossier_impressions(), bac.racine() / ("vantelor-download-impressions" + uid));
  }
  unsetenv("XDG_RUNTIME_DIR");
}

TEST(Chemins, dossier_prive_cree_0700_et_refuse_lien_ou_autre_compte) {
  aide::Bac bac;
  auto mode = [](const fs::path& p) {
    struct stat s {};
    // Unlike stat, lstat describes a link itself, not its target.
    lstat(p.c_str(), &s);
    return s.st_mode & 0777;
  };
  auto d = preparer_dossier_prive(dossier_impressions());
  ASSERT_TRUE(d.ok()) << d.erreur();
  EXPECT_EQ(mode(*d), 0700u);
  // An existing folder with too wide a mode is tightened, not refused.
  chmod(d->c_str(), 0777);
  EXPECT_TRUE(preparer_dossier_prive(*d).ok());
  EXPECT_EQ(mode(*d), 0700u);

  fs::create_directory(bac.racine() / "ailleurs");
  fs::create_directory_symlink(bac.racine() / "ailleurs", dossier_decoupe());
  auto lien = preparer_dossier_prive(dossier_decoupe());
  ASSERT_FALSE(lien.ok());
  EXPECT_EQ(lien.erreur(), dossier_decoupe().string() + " est un lien");

  if (geteuid() == 0) {
    fs::path autre = bac.racine() / "autre";
    fs::create_directory(autre);
    ASSERT_EQ(chown(autre.c_str(), 65534, 65534), 0);
    auto r = preparer_dossier_prive(autre);
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.erreur(), autre.string() + " appartient a un autre compte");
  }
}

TEST(Chemins, fichier_d_impression_lu_une_fois) {
  aide::Bac bac;
  // Surrounding blanks and leading empty lines are dropped and only the first path is returned.
  // Reading removes the file even when it holds no path, but bytes that are not valid UTF-8 leave
  // it in place.
  struct Cas {
    std::string contenu;
    std::optional<std::string> attendu;
    bool reste;
  } cas[] = {
      {"\r\n  /v/a b.mp4  \r\n/v/b.mp4\r\n", "/v/a b.mp4", false},
      {"/v/\xC3\xA9t\xC3\xA9.mkv", "/v/\xC3\xA9t\xC3\xA9.mkv", false},
      {"", std::nullopt, false},
      {" \n\t\n", std::nullopt, false},
      {"/v/\xFF.mp4\n", std::nullopt, true},
  };
  fs::path f = bac.racine() / "7.txt";
  for (const auto& c : cas) {
    aide::Bac::ecrire(f, c.contenu);
    EXPECT_EQ(lire_fichier_impression(f), c.attendu) << c.contenu;
    EXPECT_EQ(fs::exists(f), c.reste) << c.contenu;
  }
  // The last case leaves its file behind, so it goes before the absent file is tried.
  fs::remove(f);
  EXPECT_EQ(lire_fichier_impression(f), std::nullopt);
}
