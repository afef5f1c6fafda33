#pragma once
// Installs the bodies of the playlist commands in the command table.
void enregistrer_commandes_playlists();
