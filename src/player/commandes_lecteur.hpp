#pragma once
// The player's host helpers: playable copies, subtitle files, frame capture, and the
// size and emptying of the copies' cache.
#include <optional>
#include <string>

#include "common/commande.hpp"

namespace commandes::cmd {

struct remuxer_pour_lecture {
  COMMANDE(remuxer_pour_lecture, tache);
  struct Args { std::string chemin; std::optional<bool> reencoder; };
  ARGUMENTS(ARGUMENT(chemin), ARGUMENT(reencoder));
};
struct detecter_sous_titres {
  COMMANDE(detecter_sous_titres, tache);
  struct Args { std::string cheminVideo; };
  ARGUMENTS(ARGUMENT(cheminVideo));
};
struct capturer_image_video {
  COMMANDE(capturer_image_video, tache);
  struct Args { std::string chemin; double positionSecondes = 0; std::string cheminSortie; };
  ARGUMENTS(ARGUMENT(chemin), ARGUMENT(positionSecondes), ARGUMENT(cheminSortie));
};
struct dossier_captures { COMMANDE(dossier_captures, principal); SANS_ARGUMENTS; };
struct taille_cache_disque { COMMANDE(taille_cache_disque, tache); SANS_ARGUMENTS; };
struct vider_cache_disque { COMMANDE(vider_cache_disque, tache); SANS_ARGUMENTS; };

}  // namespace commandes::cmd

// Registers their bodies in the command table.
void enregistrer_commandes_lecteur();
