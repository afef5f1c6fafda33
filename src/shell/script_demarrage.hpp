#pragma once
// The application's own page script, run before any script of the page: what the page
// must know before its first frame, when the bridge has not answered yet.
#include <string>
#include <string_view>

// `mode`: the stored display mode, marked on the root element so that the loading screen
// has its colour from the first paint; an unknown text marks nothing. `echelle`: the
// timer scale of a test run, or null; only a finite positive number is passed on.
std::string script_demarrage(std::string_view mode, const char* echelle);

// Until the page shows its main window (montrerPageSousChargement), everything but the
// loading screen is left unpainted: the screen covers it whole, and a first paint of the
// window (its wallpaper, filters and panes) would hold the page's scripts for a few hundred
// milliseconds, only to be painted again once the stored preferences are applied. Its
// layout still runs, so the page's measures hold.
inline constexpr std::string_view SCRIPT_PAGE_SOUS_CHARGEMENT =
    "document.documentElement.setAttribute(\"data-sous-chargement\",\"\");"
    "try{const f=new CSSStyleSheet();f.replaceSync(\"html[data-sous-chargement] body>:not(#ecran-chargement)"
    "{visibility:hidden}\");document.adoptedStyleSheets=[...document.adoptedStyleSheets,f];}catch(e){}";
