#pragma once
// The font families this system has, for the page to leave out of a font stack those it
// lacks: WebKit looks an absent family up through the whole of fontconfig's alias lists,
// again for each weight and size it draws, which made the first display of the page cost a
// fifth of a second.
#include <string>
#include <string_view>
#include <vector>

// Every family name fontconfig knows (each font's names in all their languages), ASCII
// letters lowercased, sorted, without duplicates; empty when fontconfig cannot be read.
std::vector<std::string> familles_polices_installees();

// A CSS font stack without the families `familles` (as above) lacks; generic families stay.
// The whole stack when the list is empty or would leave nothing. The page cuts its own
// stacks the same way (themes/apparence.js).
std::string pile_installee(std::string_view pile, const std::vector<std::string>& familles);

// The page script run before any of the page's: the families for the page's own stacks
// (window.__FAMILLES_POLICES__), and the style sheet's default stack cut to them on the root,
// which the loading screen is drawn with. Nothing when the list is empty.
std::string script_polices_demarrage(const std::vector<std::string>& familles);
