/*
 * Checks what a child tool receives as its environment and what the diagnostic log says about it.
 * The child gets a fixed selection of host variables plus two forced Python settings. The log text
 * is built separately and can therefore show a host value that the child does not get.
 */
#include "tools/environnement.hpp"

#include "aide_outils.hpp"

TEST(Environnement, seules_les_variables_copiees_et_python_force) {
  aide::Bac bac;
  setenv("PATH", "/usr/bin:/bin", 1);
  setenv("SECRET_DU_HOTE", "x", 1);
  // The child still gets utf-8, while the diagnostic shows this host value.
  setenv("PYTHONIOENCODING", "latin-1", 1);
  setenv("XDG_CACHE_HOME", "/c/\xFF", 1);  // not UTF-8: neither passed nor shown
  unsetenv("XDG_CONFIG_HOME");
  unsetenv("XDG_RUNTIME_DIR");
  unsetenv("DBUS_SESSION_BUS_ADDRESS");
  unsetenv("XDG_CURRENT_DESKTOP");
  std::string r = bac.racine().string();
  EXPECT_EQ(environnement_outils(),
            (std::vector<std::string>{"PATH=/usr/bin:/bin", "HOME=" + r, "TMPDIR=" + r, "XDG_DATA_HOME=" + r,
                                      "PYTHONIOENCODING=utf-8", "PYTHONUTF8=1"}));
  // PATH is shown by length alone: "/usr/bin:/bin" is 13 characters.
  EXPECT_EQ(texte_environnement_diagnostic(),
            "PATH=(present, 13 caracteres) | HOME=" + r + " | TMPDIR=" + r +
                " | XDG_CONFIG_HOME=(absent) | XDG_CACHE_HOME=(absent) | XDG_DATA_HOME=" + r +
                " | XDG_RUNTIME_DIR=(absent) | DBUS_SESSION_BUS_ADDRESS=(absent) | XDG_CURRENT_DESKTOP=(absent)"
                " | PYTHONIOENCODING=latin-1 | PYTHONUTF8=1 (force)");
  setenv("PATH", "/usr/bin:/\xC3\xA9", 1);  // counted in bytes
  EXPECT_NE(texte_environnement_diagnostic().find("PATH=(present, 12 caracteres)"), std::string::npos);
}

// The quoting is for reading: inner quotes stay as they are, and an empty argument list leaves the
// space after the program.
TEST(Environnement, commande_citee_sans_echappement) {
  EXPECT_EQ(texte_commande_diagnostic("/t/bin/yt-dlp", {"-J", "--no-playlist"}), R"("/t/bin/yt-dlp" "-J" "--no-playlist")");
  EXPECT_EQ(texte_commande_diagnostic("/t/x", {"a \"b\""}), R"("/t/x" "a "b"")");
  EXPECT_EQ(texte_commande_diagnostic("/t/x", {}), R"("/t/x" )");
}

TEST(Environnement, deux_lignes_de_diagnostic) {
  aide::Bac bac;
  aide::Evenements ev;
  journaliser_diagnostic("/t/ffmpeg", {"-i", "a"});
  auto e = ev.tous();
  ASSERT_EQ(e.size(), 2u);
  // The payload is a JSON string, hence the escaped quotes.
  EXPECT_EQ(e[0], (std::pair<std::string, std::string>{"raduveva-log", R"("[DIAGNOSTIC] Commande : \"/t/ffmpeg\" \"-i\" \"a\"")"}));
  EXPECT_EQ(e[1].first, "raduveva-log");
  EXPECT_EQ(e[1].second.rfind("\"[DIAGNOSTIC] Environnement transmis a yt-dlp : PATH=", 0), 0u);
}
