#include "playlists/playlist_en_cours.hpp"

PlaylistState& etat_playlist() {
  static PlaylistState etat;
  return etat;
}
