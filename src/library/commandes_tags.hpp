#pragma once
// The tag commands: modifier_metadonnees_audio and photo_artiste.
#include <optional>
#include <string>

#include "common/commande.hpp"

namespace commandes::cmd {

struct modifier_metadonnees_audio {
  COMMANDE(modifier_metadonnees_audio, tache);
  struct Args {
    std::string chemin;
    std::optional<std::string> titre;  // null: the file keeps its title (an album's tracks)
    std::string artiste, album, genre;
    std::optional<std::string> nouvellePochetteChemin;
    bool supprimerPochette = false;
    std::optional<std::string> dossierSource;
  };
  ARGUMENTS(ARGUMENT(chemin), ARGUMENT(titre), ARGUMENT(artiste), ARGUMENT(album), ARGUMENT(genre),
            ARGUMENT(nouvellePochetteChemin), ARGUMENT(supprimerPochette), ARGUMENT(dossierSource));
};
struct photo_artiste {
  COMMANDE(photo_artiste, tache);
  struct Args { std::string nomArtiste; };
  ARGUMENTS(ARGUMENT(nomArtiste));
};

}  // namespace commandes::cmd

// Registers their bodies in the command table.
void enregistrer_commandes_tags();
