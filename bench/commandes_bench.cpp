// Dispatch of the command table, and the JSON writer and reader on a record the size of
// the preferences (69 keys, the defaults).
#include <benchmark/benchmark.h>

#include "common/json.hpp"
#include "common/lecteur_json.hpp"
#include "shell/commandes.hpp"

namespace {

struct PreferencesBanc {
  bool sponsorblockActif = false;
  std::string sponsorblockCategories = "sponsor,selfpromo,intro,outro,preview,interaction";
  std::optional<double> sponsorblockDerniereConfirmation;
  bool notificationsToastActives = true;
  bool notificationsWindowsActives = true;
  std::uint32_t telechargementsSimultanes = 2;
  std::uint32_t telechargementsParalleles = 1;
  bool numeroterFichiers = true;
  bool accueilVantelorPlayer = false;
  std::string themeMode = "clair";
  std::string langue = "fr";
  std::optional<std::string> themeSwatch;
  std::optional<std::string> themeCouleurPerso;
  std::optional<std::string> themeFondPerso;
  std::optional<std::string> themeFondGalerie = "image1.jpg";
  double themeOpacite = 0.22;
  double themeFlou = 40.0;
  std::string themePolice = "systeme";
  std::vector<std::string> dossiersSources;
  bool fondDynamiqueAudio = false;
  std::vector<Json> favoris;
  std::vector<std::string> dernieresEcoutes;
  std::map<std::string, std::uint32_t> nombreEcoutes;
  std::map<std::string, std::string> triPreferences;
  std::vector<Json> playlists;
  bool lectureAutoSuivant = true;
  bool reprendreLecture = true;
  std::optional<std::string> dernierFichierLu;
  double dernierePositionLue = 0.0;
  bool pochetteCoinActive = true;
  std::optional<std::string> dossierSortieDefaut;
  std::string qualiteDefaut = "best";
  bool pochetteFondAppActive = false;
  bool adapterModeParPisteActif = false;
  std::vector<Json> historique;
  std::optional<std::string> profilPseudo;
  std::optional<std::string> profilProfession;
  std::optional<std::string> profilPhoto;
  std::optional<std::string> derniereAnnonceVue;
  bool themeEffetVerreActif = false;
  std::optional<double> themeOpaciteAvantEffetVerre;
  std::optional<double> themeFlouAvantEffetVerre;
  std::string themeLecteurPageActuel = "1";
  double pageLectureFlouFond = 62.0;
  double pageLectureAssombrissementFond = 0.0;
  double appFlouFond = 0.0;
  bool pageLectureFondSuitPochette = true;
  bool pageLectureVarianteDisque = false;
  std::uint32_t albumMinTitres = 2;
  std::uint32_t dossierMusiquesMin = 2;
  std::uint32_t dossierVideosMin = 2;
  std::uint32_t artisteMinTitres = 1;
  bool menuLecteurPersistantActif = true;
  std::string modeRepetition = "off";
  std::optional<double> vitesseLecture;
  std::optional<double> volume;
  std::string cookiesNavigateur;
  std::optional<std::string> cheminCookiesFichier;
  bool indiceMenuLecteurVu = false;
  bool assistantPremierLancementVu = false;
  std::vector<std::string> filtresRechercheActifs;
  bool rotationThemeActive = false;
  double rotationThemeIntervalleMs = 86400000.0;
  std::optional<double> rotationThemeDerniere;
  bool fonduEnchaineActif = false;
  std::uint32_t dureeFonduSecondes = 5;
  bool sousTitresActifs = false;
  std::vector<double> bandesEgaliseur = {0.0, 0.0, 0.0, 0.0, 0.0};
  double boostVolumePourcentage = 0.0;
};

Json preferences_par_defaut() {
  Json p = Json::object();
  p["sponsorblockActif"] = false;
  p["sponsorblockCategories"] = "sponsor,selfpromo,intro,outro,preview,interaction";
  p["sponsorblockDerniereConfirmation"] = nullptr;
  p["notificationsToastActives"] = true;
  p["notificationsWindowsActives"] = true;
  p["telechargementsSimultanes"] = 2u;
  p["telechargementsParalleles"] = 1u;
  p["numeroterFichiers"] = true;
  p["accueilVantelorPlayer"] = false;
  p["themeMode"] = "clair";
  p["langue"] = "fr";
  p["themeSwatch"] = nullptr;
  p["themeCouleurPerso"] = nullptr;
  p["themeFondPerso"] = nullptr;
  p["themeFondGalerie"] = "image1.jpg";
  p["themeOpacite"] = 0.22;
  p["themeFlou"] = 40.0;
  p["themePolice"] = "systeme";
  p["dossiersSources"] = Json::array();
  p["fondDynamiqueAudio"] = false;
  p["favoris"] = Json::array();
  p["dernieresEcoutes"] = Json::array();
  p["nombreEcoutes"] = Json::object();
  p["triPreferences"] = Json::object();
  p["playlists"] = Json::array();
  p["lectureAutoSuivant"] = true;
  p["reprendreLecture"] = true;
  p["dernierFichierLu"] = nullptr;
  p["dernierePositionLue"] = 0.0;
  p["pochetteCoinActive"] = true;
  p["dossierSortieDefaut"] = nullptr;
  p["qualiteDefaut"] = "best";
  p["pochetteFondAppActive"] = false;
  p["adapterModeParPisteActif"] = false;
  p["historique"] = Json::array();
  p["profilPseudo"] = nullptr;
  p["profilProfession"] = nullptr;
  p["profilPhoto"] = nullptr;
  p["derniereAnnonceVue"] = nullptr;
  p["themeEffetVerreActif"] = false;
  p["themeOpaciteAvantEffetVerre"] = nullptr;
  p["themeFlouAvantEffetVerre"] = nullptr;
  p["themeLecteurPageActuel"] = "1";
  p["pageLectureFlouFond"] = 62.0;
  p["pageLectureAssombrissementFond"] = 0.0;
  p["appFlouFond"] = 0.0;
  p["pageLectureFondSuitPochette"] = true;
  p["pageLectureVarianteDisque"] = false;
  p["albumMinTitres"] = 2u;
  p["dossierMusiquesMin"] = 2u;
  p["dossierVideosMin"] = 2u;
  p["artisteMinTitres"] = 1u;
  p["menuLecteurPersistantActif"] = true;
  p["modeRepetition"] = "off";
  p["vitesseLecture"] = nullptr;
  p["volume"] = nullptr;
  p["cookiesNavigateur"] = "";
  p["cheminCookiesFichier"] = nullptr;
  p["indiceMenuLecteurVu"] = false;
  p["assistantPremierLancementVu"] = false;
  p["filtresRechercheActifs"] = Json::array();
  p["rotationThemeActive"] = false;
  p["rotationThemeIntervalleMs"] = 86400000.0;
  p["rotationThemeDerniere"] = nullptr;
  p["fonduEnchaineActif"] = false;
  p["dureeFonduSecondes"] = 5u;
  p["sousTitresActifs"] = false;
  p["bandesEgaliseur"] = Json::array({0.0, 0.0, 0.0, 0.0, 0.0});
  p["boostVolumePourcentage"] = 0.0;
  return p;
}

}  // namespace

template <>
struct LectureJson<PreferencesBanc> {
  static constexpr std::string_view nom = "Preferences";
  static constexpr std::array champs{
      champ<&PreferencesBanc::sponsorblockActif>("sponsorblockActif"),
      champ<&PreferencesBanc::sponsorblockCategories>("sponsorblockCategories"),
      champ<&PreferencesBanc::sponsorblockDerniereConfirmation>("sponsorblockDerniereConfirmation"),
      champ<&PreferencesBanc::notificationsToastActives>("notificationsToastActives"),
      champ<&PreferencesBanc::notificationsWindowsActives>("notificationsWindowsActives"),
      champ<&PreferencesBanc::telechargementsSimultanes>("telechargementsSimultanes"),
      champ<&PreferencesBanc::telechargementsParalleles>("telechargementsParalleles"),
      champ<&PreferencesBanc::numeroterFichiers>("numeroterFichiers"),
      champ<&PreferencesBanc::accueilVantelorPlayer>("accueilVantelorPlayer"),
      champ<&PreferencesBanc::themeMode>("themeMode"),
      champ<&PreferencesBanc::langue>("langue"),
      champ<&PreferencesBanc::themeSwatch>("themeSwatch"),
      champ<&PreferencesBanc::themeCouleurPerso>("themeCouleurPerso"),
      champ<&PreferencesBanc::themeFondPerso>("themeFondPerso"),
      champ<&PreferencesBanc::themeFondGalerie>("themeFondGalerie"),
      champ<&PreferencesBanc::themeOpacite>("themeOpacite"),
      champ<&PreferencesBanc::themeFlou>("themeFlou"),
      champ<&PreferencesBanc::themePolice>("themePolice"),
      champ<&PreferencesBanc::dossiersSources>("dossiersSources"),
      champ<&PreferencesBanc::fondDynamiqueAudio>("fondDynamiqueAudio"),
      champ<&PreferencesBanc::favoris>("favoris"),
      champ<&PreferencesBanc::dernieresEcoutes>("dernieresEcoutes"),
      champ<&PreferencesBanc::nombreEcoutes>("nombreEcoutes"),
      champ<&PreferencesBanc::triPreferences>("triPreferences"),
      champ<&PreferencesBanc::playlists>("playlists"),
      champ<&PreferencesBanc::lectureAutoSuivant>("lectureAutoSuivant"),
      champ<&PreferencesBanc::reprendreLecture>("reprendreLecture"),
      champ<&PreferencesBanc::dernierFichierLu>("dernierFichierLu"),
      champ<&PreferencesBanc::dernierePositionLue>("dernierePositionLue"),
      champ<&PreferencesBanc::pochetteCoinActive>("pochetteCoinActive"),
      champ<&PreferencesBanc::dossierSortieDefaut>("dossierSortieDefaut"),
      champ<&PreferencesBanc::qualiteDefaut>("qualiteDefaut"),
      champ<&PreferencesBanc::pochetteFondAppActive>("pochetteFondAppActive"),
      champ<&PreferencesBanc::adapterModeParPisteActif>("adapterModeParPisteActif"),
      champ<&PreferencesBanc::historique>("historique"),
      champ<&PreferencesBanc::profilPseudo>("profilPseudo"),
      champ<&PreferencesBanc::profilProfession>("profilProfession"),
      champ<&PreferencesBanc::profilPhoto>("profilPhoto"),
      champ<&PreferencesBanc::derniereAnnonceVue>("derniereAnnonceVue"),
      champ<&PreferencesBanc::themeEffetVerreActif>("themeEffetVerreActif"),
      champ<&PreferencesBanc::themeOpaciteAvantEffetVerre>("themeOpaciteAvantEffetVerre"),
      champ<&PreferencesBanc::themeFlouAvantEffetVerre>("themeFlouAvantEffetVerre"),
      champ<&PreferencesBanc::themeLecteurPageActuel>("themeLecteurPageActuel"),
      champ<&PreferencesBanc::pageLectureFlouFond>("pageLectureFlouFond"),
      champ<&PreferencesBanc::pageLectureAssombrissementFond>("pageLectureAssombrissementFond"),
      champ<&PreferencesBanc::appFlouFond>("appFlouFond"),
      champ<&PreferencesBanc::pageLectureFondSuitPochette>("pageLectureFondSuitPochette"),
      champ<&PreferencesBanc::pageLectureVarianteDisque>("pageLectureVarianteDisque"),
      champ<&PreferencesBanc::albumMinTitres>("albumMinTitres"),
      champ<&PreferencesBanc::dossierMusiquesMin>("dossierMusiquesMin"),
      champ<&PreferencesBanc::dossierVideosMin>("dossierVideosMin"),
      champ<&PreferencesBanc::artisteMinTitres>("artisteMinTitres"),
      champ<&PreferencesBanc::menuLecteurPersistantActif>("menuLecteurPersistantActif"),
      champ<&PreferencesBanc::modeRepetition>("modeRepetition"),
      champ<&PreferencesBanc::vitesseLecture>("vitesseLecture"),
      champ<&PreferencesBanc::volume>("volume"),
      champ<&PreferencesBanc::cookiesNavigateur>("cookiesNavigateur"),
      champ<&PreferencesBanc::cheminCookiesFichier>("cheminCookiesFichier"),
      champ<&PreferencesBanc::indiceMenuLecteurVu>("indiceMenuLecteurVu"),
      champ<&PreferencesBanc::assistantPremierLancementVu>("assistantPremierLancementVu"),
      champ<&PreferencesBanc::filtresRechercheActifs>("filtresRechercheActifs"),
      champ<&PreferencesBanc::rotationThemeActive>("rotationThemeActive"),
      champ<&PreferencesBanc::rotationThemeIntervalleMs>("rotationThemeIntervalleMs"),
      champ<&PreferencesBanc::rotationThemeDerniere>("rotationThemeDerniere"),
      champ<&PreferencesBanc::fonduEnchaineActif>("fonduEnchaineActif"),
      champ<&PreferencesBanc::dureeFonduSecondes>("dureeFonduSecondes"),
      champ<&PreferencesBanc::sousTitresActifs>("sousTitresActifs"),
      champ<&PreferencesBanc::bandesEgaliseur>("bandesEgaliseur"),
      champ<&PreferencesBanc::boostVolumePourcentage>("boostVolumePourcentage")};
};

namespace {

void BM_correspondance_nom(benchmark::State& etat) {
  const std::string_view noms[] = {"fetch_info", "raduveva_video", "navigateur_masquer_sans_pause",
                                   "telecharger_video_mobile_verifie", "Fetch_info", "inconnue_de_25_octets_xyz"};
  for (auto _ : etat)
    for (auto n : noms) benchmark::DoNotOptimize(commandes::indice_commande(n));
  etat.SetItemsProcessed(etat.iterations() * std::size(noms));
}
BENCHMARK(BM_correspondance_nom);

void BM_distribuer_commande_principale(benchmark::State& etat) {
  commandes::enregistrer<commandes::cmd::navigateur_maj_couleurs>(
      [](commandes::cmd::navigateur_maj_couleurs::Args, const commandes::Contexte&) -> Resultat<Json> { return Json(); });
  for (auto _ : etat)
    commandes::distribuer("navigateur_maj_couleurs", R"({"accent":"#F44336","texte":"#FFFFFF"})", false, {},
                          [](Resultat<std::string> r) { benchmark::DoNotOptimize(r.ok()); });
  commandes::enregistrer<commandes::cmd::navigateur_maj_couleurs>(nullptr);
}
BENCHMARK(BM_distribuer_commande_principale);

void BM_ecrire_preferences_jolies(benchmark::State& etat) {
  auto p = preferences_par_defaut();
  for (auto _ : etat) benchmark::DoNotOptimize(ecrire_json_joli(p));
}
BENCHMARK(BM_ecrire_preferences_jolies);

void BM_lire_preferences_texte(benchmark::State& etat) {
  auto texte = ecrire_json_joli(preferences_par_defaut());
  for (auto _ : etat) {
    auto r = lire_json<PreferencesBanc>(texte);
    if (!r) etat.SkipWithError(r.erreur().c_str());
    benchmark::DoNotOptimize(r);
  }
  etat.SetBytesProcessed(etat.iterations() * static_cast<std::int64_t>(texte.size()));
}
BENCHMARK(BM_lire_preferences_texte);

}  // namespace

BENCHMARK_MAIN();
