/*
 * Calls the library commands by name with JSON arguments and checks the text that comes back,
 * prefixed with "ok:" or "err:". One test runs them in sequence over a small folder holding a text
 * file and a generated song. The order matters: the text file is measured and listed before it is
 * deleted.
 */
#include "library/commandes_bibliotheque.hpp"

#include "library/aide_bibliotheque.hpp"
#include "shell/commandes.hpp"

namespace fs = std::filesystem;

namespace {

std::string appeler(std::string_view nom, const Json& args) { return aide::appeler_commande(nom, args); }

}  // namespace

TEST(CommandesBibliotheque, reponses_par_la_table) {
  aide::Bac bac(aide::VRAIS);
  // Registration has to come first, since a name absent from the table would answer "(inconnue)".
  enregistrer_commandes_bibliotheque();
  fs::path dossier = bac.racine() / "m";
  fs::create_directory(dossier);
  fs::path f = dossier / "a.txt";
  aide::Bac::ecrire(f, "12345");
  fs::path son = dossier / "piste.mp3";
  aide::generer_media(son);

  EXPECT_EQ(appeler("taille_fichier", {{"chemin", f.string()}}), "ok:5");
  EXPECT_EQ(appeler("taille_fichier", {{"chemin", (dossier / "absent").string()}}), "ok:null");

  std::string scan = appeler("scanner_dossier_source", {{"dossier", dossier.string()}});
  // The comparison stops after "1." because the encoder may lengthen the one-second sound
  // slightly.
  EXPECT_EQ(scan.rfind("ok:[{\"chemin\":\"" + son.string() + "\",\"nom\":\"piste\",\"artiste\":null,\"album\":null,"
                       "\"typeMedia\":\"audio\",\"duree\":1.",
                       0),
            0u)
      << scan;
  EXPECT_EQ(appeler("scanner_dossier_source", {{"dossier", f.string()}}), "err:Dossier introuvable : " + f.string());

  // A path named explicitly is accepted whatever its extension, here .txt.
  std::string chemins = appeler("fichiers_media_depuis_chemins", {{"chemins", {f.string()}}});
  EXPECT_EQ(chemins.rfind("ok:[{\"chemin\":\"" + f.string() + "\",\"nom\":\"a\",", 0), 0u) << chemins;
  // One path that is not a file fails the whole call, even though the other is good.
  EXPECT_EQ(appeler("fichiers_media_depuis_chemins", {{"chemins", {f.string(), dossier.string()}}}),
            "err:Fichier introuvable : " + dossier.string());

  EXPECT_EQ(appeler("supprimer_fichier_disque", {{"chemin", f.string()}}), "ok:null");
  EXPECT_EQ(appeler("supprimer_fichier_disque", {{"chemin", f.string()}}),
            "err:Impossible de supprimer le fichier : No such file or directory (os error 2)");
  EXPECT_EQ(appeler("supprimer_fichier_disque", {{"chemin", dossier.string()}}).rfind("err:Impossible de supprimer le fichier : ", 0),
            0u);
  EXPECT_TRUE(fs::is_directory(dossier));
}
