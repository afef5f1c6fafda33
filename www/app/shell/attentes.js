// Entry points of the screens that are not built yet: each function does nothing (or what
// the page did without the screen), and each preferencesEnAttente line names the stored
// keys the screen will declare, saved back meanwhile as they were stored. A screen that
// lands removes its lines and declares the names in its own folder; tests/www/shell/attentes
// fails on a name declared twice or called without a declaration.
"use strict";

// History
// Library
preferencesEnAttente("favoris", "dernieresEcoutes", "nombreEcoutes", "filtresRechercheActifs", "playlists");
preferencesEnAttente("filtresRechercheActifs");
preferencesEnAttente("favoris", "dernieresEcoutes", "nombreEcoutes", "playlists");
// The named playlists' deletion confirmation, opened for the given playlists.
// Library
preferencesEnAttente("favoris", "dernieresEcoutes", "nombreEcoutes", "filtresRechercheActifs", "playlists");
// A hover submenu: opens over its item until the page's shared one lands.
// Player and widget
preferencesEnAttente("bandesEgaliseur", "boostVolumePourcentage");
