#pragma once
// The scripts evaluated in the pages of the child view. Video detection and the buttons
// run in an isolated world of their own: the page shares its document with them but none
// of its script variables, so it can neither set the click flag nor replace the built-ins
// they call. Only the redirection of new-window links runs in the page's own world, where
// the page's calls of window.open are.
#include <string>
#include <string_view>

inline constexpr std::string_view MONDE_NAVIGATEUR = "vantelor-navigateur";
inline constexpr std::string_view SCRIPT_REINITIALISER_CLIC = "window.__viduvivaRurivaviClique = false;";

// Pauses every video of the page, shadow roots and same-origin frames included.
std::string_view script_pause();
// Sends links that ask for a new window to this view instead, once per document.
std::string_view script_liens();
// The polling script with the two button colours; they enter it as JSON string literals,
// so any text stays a string.
std::string construire_script_sondage(std::string_view accent, std::string_view texte);
