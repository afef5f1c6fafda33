/*
 * Exercises an update from version strings and the manifest, through signature checks, to the
 * replacement of the executable. The signature tests share a fixture that generates two key pairs
 * and a package with the minisign command, which must be installed. The tool signs the copy on
 * disk while the verifiers receive the same bytes from memory. Verifiers return an empty optional
 * when they accept and a refusal text otherwise, whereas unusable manifests and failed
 * replacements throw EchecPlugin.
 */
#include "plugins/mise_a_jour_coeur.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "dossier_temporaire.hpp"
#include "plugins/commun.hpp"

namespace fs = std::filesystem;
using cadre::plugins::EchecPlugin;
using cadre::plugins::verifier_signature;

namespace {

const auto& lire = lire_fichier_test;

// Dereferences the parse result unchecked, so it is only for text known to be a valid version;
// invalid text goes straight to lire_version.
cadre::plugins::VersionSemantique v(const char* t) { return *cadre::plugins::lire_version(t); }

// Keys and signatures made by the minisign tool itself.
class Minisign : public ::testing::Test {
 protected:
  // -W creates keys without a password, so minisign never stops to prompt. A failed generation
  // ends the test here through the ASSERT.
  void SetUp() override {
    for (auto n : {"a", "b"}) ASSERT_EQ(executer("minisign -G -W -p " + chemin(n, "pub") + " -s " + chemin(n, "key")), 0);
    // The literal is split after \x7f because E is a hex digit and would be absorbed into the
    // escape. The explicit 20 is the literal's length, which makes the package 5020 bytes.
    paquet = std::string("\x7f" "ELF paquet de test\n", 20) + std::string(5000, 'x');
    std::ofstream(d.racine() / "paquet", std::ios::binary) << paquet;
  }
  int executer(const std::string& commande) { return std::system((commande + " >/dev/null 2>&1").c_str()); }
  std::string chemin(const std::string& cle, const char* ext) { return (d.racine() / (cle + "." + ext)).string(); }
  std::string cle_publique(const std::string& cle) { return cadre::plugins::base64(lire(chemin(cle, "pub"))); }
  // Every call signs the package on disk and overwrites the same paquet.minisig, so that file
  // holds only the latest signature; callers keep earlier ones as returned strings. The comment is
  // put between single quotes for the shell and must not contain one.
  std::string signer(const std::string& cle, const std::string& options = "", const std::string& commentaire = "version 0.6.0") {
    auto sortie = (d.racine() / "paquet.minisig").string();
    EXPECT_EQ(executer("minisign -S " + options + " -s " + chemin(cle, "key") + " -m " + (d.racine() / "paquet").string() +
                       " -x " + sortie + " -t '" + commentaire + "'"),
              0);
    return cadre::plugins::base64(lire(sortie));
  }
  DossierTemporaire d;
  std::string paquet;
};

}  // namespace

TEST(VersionSemantique, ordre_des_versions) {
  // Numeric parts compare as numbers: 0.5.9 comes before 0.5.10 and beta.2 before beta.11, where a
  // text comparison would reverse them. A pre-release ranks below its release, and a numeric
  // identifier below an alphabetic one.
  const std::pair<const char*, const char*> croissantes[] = {
      {"0.5.1", "0.5.2"},         {"0.5.1", "0.6.0"},          {"0.9.9", "1.0.0"},       {"1.0.0-rc.1", "1.0.0"},
      {"1.0.0-alpha", "1.0.0-alpha.1"}, {"1.0.0-alpha.1", "1.0.0-alpha.beta"}, {"1.0.0-beta.2", "1.0.0-beta.11"},
      {"1.0.0-beta.11", "1.0.0-rc.1"}, {"0.5.9", "0.5.10"},
  };
  for (auto [a, b] : croissantes) {
    EXPECT_TRUE(comparer(v(a), v(b)) < 0) << a << " < " << b;
    EXPECT_TRUE(comparer(v(b), v(a)) > 0) << b << " > " << a;
  }
  // A leading v and the build metadata do not count in the comparison.
  EXPECT_TRUE(comparer(v("v0.5.1"), v("0.5.1+build.7")) == 0);
  // Refused in turn: too few or too many numbers, a leading zero, a letter as a number, empty
  // text, an empty pre-release, a pre-release number with a leading zero, and empty build
  // metadata.
  for (auto faux : {"0.5", "0.5.1.2", "01.5.1", "0.5.x", "", "0.5.1-", "0.5.1-01", "0.5.1+"})
    EXPECT_FALSE(cadre::plugins::lire_version(faux)) << faux;
}

TEST(Manifeste, version_offerte_et_paquet_de_la_plateforme) {
  const auto courante = v("0.5.1");
  // An equal or older version is a normal answer, "nothing to offer", so the result is empty and
  // nothing is thrown.
  EXPECT_FALSE(lire_manifeste(R"({"version":"0.5.1","url":"https://x/p","signature":"s"})", courante, "linux-x86_64"));
  EXPECT_FALSE(lire_manifeste(R"({"version":"0.4.0","url":"https://x/p","signature":"s"})", courante, "linux-x86_64"));
  auto m = lire_manifeste(
      R"({"version":"v0.6.0","notes":"Nouveau","pub_date":"2026-12-01T00:00:00Z","platforms":{"windows-x86_64":{"url":"https://x/w","signature":"w"},"linux-x86_64":{"url":"https://x/l","signature":"l"}}})",
      courante, "linux-x86_64");
  ASSERT_TRUE(m);
  // The manifest says v0.6.0; the result carries the version without its prefix.
  EXPECT_EQ(m->version, "0.6.0");
  EXPECT_EQ(m->notes, "Nouveau");
  EXPECT_EQ(m->date, "2026-12-01T00:00:00Z");
  EXPECT_EQ(m->url, "https://x/l");
  EXPECT_EQ(m->signature, "l");
  // Here the manifest cannot be used: wrong JSON type, absent or unreadable version, no entry for
  // this platform, or a url without its signature.
  for (auto faux : {R"([])", R"({"notes":"x"})", R"({"version":"six"})", R"({"version":"0.6.0"})",
                    R"({"version":"0.6.0","platforms":{"windows-x86_64":{"url":"u","signature":"s"}}})",
                    R"({"version":"0.6.0","url":"u"})", "pas du json"})
    EXPECT_THROW(lire_manifeste(faux, courante, "linux-x86_64"), EchecPlugin) << faux;
}

TEST_F(Minisign, signature_valide_prehachee_et_historique) {
  EXPECT_EQ(verifier_signature(paquet, signer("a"), cle_publique("a")), std::nullopt);
  // -l asks minisign for its legacy format. This call also leaves its signature in paquet.minisig,
  // which the plain-text check below then reads.
  EXPECT_EQ(verifier_signature(paquet, signer("a", "-l"), cle_publique("a")), std::nullopt);
  // The files' text serves as well as their base64.
  EXPECT_EQ(verifier_signature(paquet, lire(d.racine() / "paquet.minisig"), lire(chemin("a", "pub"))), std::nullopt);
}

TEST_F(Minisign, refus_autre_cle_octet_change_commentaire_change) {
  auto signature = signer("a");
  EXPECT_EQ(verifier_signature(paquet, signer("b"), cle_publique("a")), "the update was signed with another key");
  std::string altere = paquet;
  // Flips one bit of the middle byte, turning an x into a y, so the length stays the same and only
  // the content differs.
  altere[altere.size() / 2] ^= 1;
  EXPECT_EQ(verifier_signature(altere, signature, cle_publique("a")), "the update's signature does not match its content");
  EXPECT_TRUE(verifier_signature(paquet + "x", signature, cle_publique("a")));
  auto texte = *cadre::plugins::depuis_base64(signature);
  // Swaps 13 characters for 13 inside the decoded signature. The package still matches its own
  // signature, so the refusal has to come from the check on the trusted comment.
  texte.replace(texte.find("version 0.6.0"), 13, "version 9.9.9");
  EXPECT_EQ(verifier_signature(paquet, cadre::plugins::base64(texte), cle_publique("a")),
            "the update signature's trusted comment was altered");
  // Only the presence of a refusal is checked for these malformed inputs, not its wording.
  EXPECT_TRUE(verifier_signature(paquet, "", cle_publique("a")));
  EXPECT_TRUE(verifier_signature(paquet, signature, ""));
  EXPECT_TRUE(verifier_signature(paquet, "bm9uIG5vbg==", cle_publique("a")));
}

// The signed version is the offered one and newer than the running one: an older package,
// signed for real, offered under a newer version is refused.
TEST_F(Minisign, version_signee_offerte_et_plus_recente) {
  // With 0.5.1 running, a package signed 0.5.0 but offered as 0.6.0 gets the mismatch message
  // although it is also too old, so the offered version is compared first. "subversion:" shows
  // that the word version must not be found inside a longer one.
  const auto courante = v("0.5.1");
  struct Cas {
    const char* commentaire;
    const char* offerte;
    std::optional<std::string> refus;
  } cas[] = {
      {"version 0.6.0", "0.6.0", std::nullopt},
      {"0.6.0", "0.6.0", std::nullopt},
      {"timestamp:1765000000\tfile:vantelor-raduveva\tversion:0.6.0-rc.1", "v0.6.0-rc.1", std::nullopt},
      {"version 0.5.0", "0.6.0", "the update package was signed as version 0.5.0, not the offered 0.6.0"},
      {"version 0.5.1", "0.5.1", "the update package's version 0.5.1 is not newer than the running one"},
      {"version 0.4.9", "0.4.9", "the update package's version 0.4.9 is not newer than the running one"},
      {"paquet de test", "0.6.0", "the update signature's trusted comment names no version"},
      {"subversion:0.6.0", "0.6.0", "the update signature's trusted comment names no version"},
      {"version six", "0.6.0", "the update signature's trusted comment names no version"},
  };
  for (const auto& c : cas) {
    auto signature = signer("a", "", c.commentaire);
    EXPECT_EQ(cadre::plugins::verifier_paquet(paquet, signature, cle_publique("a"), c.offerte, courante), c.refus) << c.commentaire;
  }
  // The signature itself is checked first: an altered comment never vouches for a version.
  auto texte = *cadre::plugins::depuis_base64(signer("a", "", "version 0.5.0"));
  // The forged comment now agrees with the offered 0.6.0 and would pass both version checks.
  texte.replace(texte.find("version 0.5.0"), 13, "version 0.6.0");
  EXPECT_EQ(cadre::plugins::verifier_paquet(paquet, cadre::plugins::base64(texte), cle_publique("a"), "0.6.0", courante),
            "the update signature's trusted comment was altered");
}

TEST(RemplacerExecutable, contenu_et_mode_en_une_fois) {
  DossierTemporaire d;
  auto cible = d.ecrire("app", "ancien");
  ::chmod(cible.c_str(), 0750);
  cadre::plugins::remplacer_executable(cible, "nouveau contenu");
  EXPECT_EQ(lire(cible), "nouveau contenu");
  struct stat st {};
  ::stat(cible.c_str(), &st);
  // The mask drops the file type and keeps the permission and special bits, so 0750 must have
  // carried over from the old file.
  EXPECT_EQ(st.st_mode & 07777, 0750u);
  EXPECT_EQ(std::distance(fs::directory_iterator(d.home()), fs::directory_iterator()), 1);  // no temporary left
  // The parent directory does not exist, so the replacement has nowhere to write and throws.
  EXPECT_THROW(cadre::plugins::remplacer_executable(d.home() / "absent" / "app", "x"), EchecPlugin);
}
