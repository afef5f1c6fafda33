#pragma once
// The application's own page script, run before any script of the page: what the page
// must know before its first frame, when the bridge has not answered yet.
#include <string>
#include <string_view>

// `mode`: the stored display mode, marked on the root element so that the loading screen
// has its colour from the first paint; an unknown text marks nothing. `echelle`: the
// timer scale of a test run, or null; only a finite positive number is passed on.
std::string script_demarrage(std::string_view mode, const char* echelle);

// `langue`: the stored interface language, marked on the root element so that the page is
// translated into it before its screens first render. Only a code of ASCII letters and
// dashes is marked (the page then checks it against its own table); anything else marks
// nothing, and the page starts in French.
std::string script_langue_demarrage(std::string_view langue);
