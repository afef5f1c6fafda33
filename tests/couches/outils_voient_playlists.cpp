// Must not compile: the tools are beneath the playlists and may not see their headers.
#include "playlists/playlist_en_cours.hpp"
