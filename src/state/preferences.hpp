#pragma once
// The settings record and the records nested in it, as stored in preferences.json and
// exchanged with the interface. The host gives them no meaning: it reads them strictly
// (kinds only, no ranges, no lists of known values), writes every key in table order and
// repairs the dates of file entries that came without one.
//
// Reading, on both roads: a missing key takes the member's default below, a key of no
// field is skipped, a key given twice or a value of the wrong kind fails the whole record.
// A record is also accepted as an array of its values in table order.
#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/json.hpp"
#include "common/resultat.hpp"
#include "state/champs.hpp"

// A file of a playlist or of the favourites. Read through either form of
// `FormeFichierPlaylist`: a bare path (dated -1, the mark of an entry without a date), or
// the entry itself as an object or a two-value array. Both keys are required.
struct EntreePlaylistFichier {
  std::string chemin;
  double dateAjout = 0;
};

struct PlaylistNommee {
  std::string id, nom, icone;
  std::optional<std::string> couleur1, couleur2;
  double dateCreation = 0;
  std::vector<EntreePlaylistFichier> fichiers;
};

struct EntreeVideoPlaylistHistorique {
  std::string titre, url;
  std::optional<std::string> vignette, chemin;
};

struct EntreeHistorique {
  double id = 0;
  std::string type, titre;
  std::optional<std::string> vignette;
  std::string sousTitre, qualiteValeur;
  double dateAjout = 0;
  std::optional<std::string> chemin, urlOrigine;
  std::optional<std::vector<std::string>> vignettes;
  std::optional<std::vector<EntreeVideoPlaylistHistorique>> videosTerminees;
};

// The default member values are the default record.
struct Preferences {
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
  // The one optional key whose default is present: null read explicitly stays absent.
  std::optional<std::string> themeFondGalerie = "image1.jpg";
  double themeOpacite = 0.22;
  double themeFlou = 40.0;
  std::string themePolice = "systeme";
  std::vector<std::string> dossiersSources;
  bool fondDynamiqueAudio = false;
  std::vector<EntreePlaylistFichier> favoris;
  std::vector<std::string> dernieresEcoutes;
  std::map<std::string, std::uint32_t> nombreEcoutes;
  std::map<std::string, std::string> triPreferences;
  std::vector<PlaylistNommee> playlists;
  bool lectureAutoSuivant = true;
  bool reprendreLecture = true;
  std::optional<std::string> dernierFichierLu;
  double dernierePositionLue = 0.0;
  bool pochetteCoinActive = true;
  std::optional<std::string> dossierSortieDefaut;
  std::string qualiteDefaut = "best";
  bool pochetteFondAppActive = false;
  bool adapterModeParPisteActif = false;
  std::vector<EntreeHistorique> historique;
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
  std::vector<double> bandesEgaliseur = std::vector<double>(5, 0.0);
  double boostVolumePourcentage = 0.0;
};

template <>
struct LectureJson<EntreePlaylistFichier> {
  static constexpr std::string_view nom = "EntreePlaylistFichier";
  static constexpr std::array champs{CHAMP_ETAT_REQUIS(EntreePlaylistFichier, chemin),
                                     CHAMP_ETAT_REQUIS(EntreePlaylistFichier, dateAjout)};
  // `FormeFichierPlaylist`: the bare path first, then the entry; the entry's own fault is
  // not reported, only that neither form fits.
  static bool lire(const Json& v, EntreePlaylistFichier& sortie, std::string& erreur);
};

template <>
struct LectureJson<PlaylistNommee> {
  static constexpr std::string_view nom = "PlaylistNommee";
  static constexpr std::array champs{CHAMP_ETAT(PlaylistNommee, id),        CHAMP_ETAT(PlaylistNommee, nom),
                                     CHAMP_ETAT(PlaylistNommee, icone),     CHAMP_ETAT(PlaylistNommee, couleur1),
                                     CHAMP_ETAT(PlaylistNommee, couleur2),  CHAMP_ETAT(PlaylistNommee, dateCreation),
                                     CHAMP_ETAT(PlaylistNommee, fichiers)};
};

template <>
struct LectureJson<EntreeVideoPlaylistHistorique> {
  static constexpr std::string_view nom = "EntreeVideoPlaylistHistorique";
  static constexpr std::array champs{
      CHAMP_ETAT(EntreeVideoPlaylistHistorique, titre), CHAMP_ETAT(EntreeVideoPlaylistHistorique, url),
      CHAMP_ETAT(EntreeVideoPlaylistHistorique, vignette), CHAMP_ETAT(EntreeVideoPlaylistHistorique, chemin)};
};

template <>
struct LectureJson<EntreeHistorique> {
  static constexpr std::string_view nom = "EntreeHistorique";
  static constexpr std::array champs{
      CHAMP_ETAT(EntreeHistorique, id),        CHAMP_ETAT(EntreeHistorique, type),
      CHAMP_ETAT(EntreeHistorique, titre),     CHAMP_ETAT(EntreeHistorique, vignette),
      CHAMP_ETAT(EntreeHistorique, sousTitre), CHAMP_ETAT(EntreeHistorique, qualiteValeur),
      CHAMP_ETAT(EntreeHistorique, dateAjout), CHAMP_ETAT(EntreeHistorique, chemin),
      CHAMP_ETAT(EntreeHistorique, urlOrigine), CHAMP_ETAT(EntreeHistorique, vignettes),
      CHAMP_ETAT(EntreeHistorique, videosTerminees)};
};

template <>
struct LectureJson<Preferences> {
  using P = Preferences;
  static constexpr std::string_view nom = "Preferences";
  static constexpr std::array champs{
      CHAMP_ETAT(P, sponsorblockActif),
      CHAMP_ETAT(P, sponsorblockCategories),
      CHAMP_ETAT(P, sponsorblockDerniereConfirmation),
      CHAMP_ETAT(P, notificationsToastActives),
      CHAMP_ETAT(P, notificationsWindowsActives),
      CHAMP_ETAT(P, telechargementsSimultanes),
      CHAMP_ETAT(P, telechargementsParalleles),
      CHAMP_ETAT(P, numeroterFichiers),
      CHAMP_ETAT(P, accueilVantelorPlayer),
      CHAMP_ETAT(P, themeMode),
      CHAMP_ETAT(P, langue),
      CHAMP_ETAT(P, themeSwatch),
      CHAMP_ETAT(P, themeCouleurPerso),
      CHAMP_ETAT(P, themeFondPerso),
      CHAMP_ETAT(P, themeFondGalerie),
      CHAMP_ETAT(P, themeOpacite),
      CHAMP_ETAT(P, themeFlou),
      CHAMP_ETAT(P, themePolice),
      CHAMP_ETAT(P, dossiersSources),
      CHAMP_ETAT(P, fondDynamiqueAudio),
      CHAMP_ETAT(P, favoris),
      CHAMP_ETAT(P, dernieresEcoutes),
      CHAMP_ETAT(P, nombreEcoutes),
      CHAMP_ETAT(P, triPreferences),
      CHAMP_ETAT(P, playlists),
      CHAMP_ETAT(P, lectureAutoSuivant),
      CHAMP_ETAT(P, reprendreLecture),
      CHAMP_ETAT(P, dernierFichierLu),
      CHAMP_ETAT(P, dernierePositionLue),
      CHAMP_ETAT(P, pochetteCoinActive),
      CHAMP_ETAT(P, dossierSortieDefaut),
      CHAMP_ETAT(P, qualiteDefaut),
      CHAMP_ETAT(P, pochetteFondAppActive),
      CHAMP_ETAT(P, adapterModeParPisteActif),
      CHAMP_ETAT(P, historique),
      CHAMP_ETAT(P, profilPseudo),
      CHAMP_ETAT(P, profilProfession),
      CHAMP_ETAT(P, profilPhoto),
      CHAMP_ETAT(P, derniereAnnonceVue),
      CHAMP_ETAT(P, themeEffetVerreActif),
      CHAMP_ETAT(P, themeOpaciteAvantEffetVerre),
      CHAMP_ETAT(P, themeFlouAvantEffetVerre),
      CHAMP_ETAT(P, themeLecteurPageActuel),
      CHAMP_ETAT(P, pageLectureFlouFond),
      CHAMP_ETAT(P, pageLectureAssombrissementFond),
      CHAMP_ETAT(P, appFlouFond),
      CHAMP_ETAT(P, pageLectureFondSuitPochette),
      CHAMP_ETAT(P, pageLectureVarianteDisque),
      CHAMP_ETAT(P, albumMinTitres),
      CHAMP_ETAT(P, dossierMusiquesMin),
      CHAMP_ETAT(P, dossierVideosMin),
      CHAMP_ETAT(P, artisteMinTitres),
      CHAMP_ETAT(P, menuLecteurPersistantActif),
      CHAMP_ETAT(P, modeRepetition),
      CHAMP_ETAT(P, vitesseLecture),
      CHAMP_ETAT(P, volume),
      CHAMP_ETAT(P, cookiesNavigateur),
      CHAMP_ETAT(P, cheminCookiesFichier),
      CHAMP_ETAT(P, indiceMenuLecteurVu),
      CHAMP_ETAT(P, assistantPremierLancementVu),
      CHAMP_ETAT(P, filtresRechercheActifs),
      CHAMP_ETAT(P, rotationThemeActive),
      CHAMP_ETAT(P, rotationThemeIntervalleMs),
      CHAMP_ETAT(P, rotationThemeDerniere),
      CHAMP_ETAT(P, fonduEnchaineActif),
      CHAMP_ETAT(P, dureeFonduSecondes),
      CHAMP_ETAT(P, sousTitresActifs),
      CHAMP_ETAT(P, bandesEgaliseur),
      CHAMP_ETAT(P, boostVolumePourcentage),
  };
};
static_assert(LectureJson<Preferences>::champs.size() == 69);

// The file road: the whole text of preferences.json, by the strict grammar (no byte-order
// mark, nothing but whitespace after the record). Its failures are read by nobody.
Resultat<Preferences> lire_preferences_texte(std::string_view texte);
// The save road: the argument as the bridge parsed it; the failure is the reader's message.
Resultat<Preferences> lire_preferences_valeur(const Json& valeur);

// The record as a JSON object, every key in table order.
Json preferences_en_json(const Preferences& p);
// The keys of megabytes in a long-time user's record, which no screen of the start needs:
// the start's first load answers without them, and they come in a second call.
inline constexpr std::array<std::string_view, 4> CLES_DIFFEREES{"favoris", "nombreEcoutes", "playlists", "historique"};
// The record's keys in table order, without the deferred ones (`differees` false) or only
// them (true).
Json preferences_en_json(const Preferences& p, bool differees);
// preferences.json's form: two-space indentation, no final line break; `prevu` as for
// texte_enregistrement.
std::string texte_joli(const Preferences& p, std::size_t prevu = 0);
// The reply's form: no whitespace.
std::string texte_compact(const Preferences& p);

// The two values the start's page scripts need before the window exists.
struct DebutPreferences {
  std::string themeMode = Preferences{}.themeMode;
  std::string langue = Preferences{}.langue;
};
// Read from the head of preferences.json's text, where the writer puts them (the 10th and
// 11th keys): nothing after them is read, so a record of megabytes costs the start nothing.
// The head must say them plainly: an object whose members up to both keys are well formed,
// each key once and without escapes, both values strings without escapes. Anything else
// answers nothing, and the caller reads the whole record.
std::optional<DebutPreferences> debut_preferences_texte(std::string_view texte);
// The head of the stored file (its first 64 KB); when it says nothing plainly, the values
// of the whole record as charger_preferences reads it (a missing or refused file: the
// defaults). A file refused for a fault after its head gives its head's values here.
DebutPreferences debut_preferences();

// Dates of file entries stored without one (below zero): a playlist's take its creation
// date; favourites take `maintenant` minus one second per place from the end of the list,
// so that they keep their order and the last is one second before now.
void reparer_dates(Preferences& p, double maintenant);
// The system clock in whole milliseconds since 1970, as a float; 0 before 1970.
double maintenant_ms();
