#pragma once
// The on-device download engine. The desktop carries its commands, argument shapes and
// records; every operation answers that the engine exists on Android only.
#include <cadre/application.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/commande.hpp"
#include "common/json.hpp"
#include "common/resultat.hpp"

inline constexpr std::string_view ERREUR_MOTEUR_MOBILE = "Ce moteur n'existe que sur Android";

struct ResultatTelechargementMobile {
  bool ok = false;
  std::optional<std::string> titre;
  std::optional<std::string> fichier;
  std::optional<std::int64_t> taille;
  std::optional<std::string> erreur;
};

struct QualiteMobile {
  std::string value, label;
};

struct InfosVideoMobile {
  bool ok = false;
  std::optional<std::string> erreur;
  std::string titre, miniature;
  double duree = 0;
  std::vector<QualiteMobile> qualites;
};

// Every key present, in the order ok, titre, fichier, taille, erreur; absent as null.
Json en_json(const ResultatTelechargementMobile& r);
Json en_json(const InfosVideoMobile& r);

// The engine's state, registered at start.
class MoteurMobile {
 public:
  Resultat<std::string> verifier() const;
  Resultat<InfosVideoMobile> obtenir_infos(const std::string& url) const;
  Resultat<ResultatTelechargementMobile> telecharger_video(const std::string& url, const std::string& qualite) const;
  Resultat<std::string> dossier_telechargement() const;
};

const MoteurMobile& moteur_mobile();

// One call of the plugin "moteur-mobile" (one of its four names): arguments read first.
Resultat<std::string> executer_moteur_mobile(std::string_view commande, const Json& args);

// The plugin's command handler, registered under "moteur-mobile".
cadre::Gestionnaire initialiser_moteur_mobile();

// The application command that hands a link to the engine's download.
Resultat<ResultatTelechargementMobile> telecharger_video_mobile_verifie(const std::string& url,
                                                                       const std::string& qualite);
namespace commandes::cmd {

struct telecharger_video_mobile_verifie {
  COMMANDE(telecharger_video_mobile_verifie, tache);
  struct Args { std::string url, qualite; };
  ARGUMENTS(ARGUMENT(url), ARGUMENT(qualite));
};

}  // namespace commandes::cmd

// Registers its body in the command table.
void enregistrer_commandes_mobiles();
