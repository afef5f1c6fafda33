#pragma once
// The one JSON writer of the host. Replies, events and state files go through it; records
// keep their key order (ordered_json keeps insertion order).
//
// The library's own dump is not used (it writes 1e-06 for 0.000001); the
// forms below are ours:
// - unsigned and signed integers: their decimal digits;
// - floats: the shortest text that reads back as the same double; plain decimal with at
//   least one digit after the point when zero or 1e-5 <= |x| < 1e16, else the significant
//   digits, the letter e, a sign and the exponent (1e+16, 1.5e-7); not finite: null;
// - strings: \" \\ \b \t \n \f \r, \u00xx (lower-case) for other controls, everything else
//   as UTF-8 bytes (invalid sequences become U+FFFD so the output stays valid JSON).
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

using Json = nlohmann::ordered_json;

// Compact text, as replies and event payloads.
std::string ecrire_json(const Json& valeur);
// Two-space indentation, no final newline, as the state files.
std::string ecrire_json_joli(const Json& valeur);

// Appends the JSON number form of a float (shared with the reader's messages).
void ecrire_nombre_flottant(std::string& sortie, double x);
// Appends a JSON string literal, quotes included.
void ecrire_chaine_json(std::string& sortie, std::string_view texte);
