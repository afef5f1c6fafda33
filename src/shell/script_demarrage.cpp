/*
 * Builds the JavaScript statements that hand start-up values to the page, as text. Each value is
 * checked against a narrow form first, and a refused one adds nothing, so the result can be an
 * empty string.
 */
#include "shell/script_demarrage.hpp"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>

std::string script_demarrage(std::string_view mode, const char* echelle) {
  std::string s;
  // Only known words reach the script: the file's text never becomes code.
  for (std::string_view connu : {"clair", "verre", "sombre"}) {
    if (mode != connu) continue;
    s += "document.documentElement.setAttribute(\"data-mode-demarrage\",\"";
    s += connu;
    s += "\");";
  }
  if (echelle && *echelle) {
    char* fin = nullptr;
    double v = std::strtod(echelle, &fin);
    // The whole text must be the number: "2x" stops strtod early and is refused, as are "inf" and
    // "nan", which strtod accepts. The script gets the parsed value written anew, so "0.50"
    // becomes 0.5.
    if (fin == echelle + std::strlen(echelle) && std::isfinite(v) && v > 0) {
      char tampon[32];
      auto r = std::to_chars(tampon, tampon + sizeof tampon, v);
      s += "window.__ECHELLE_MINUTERIES__=";
      s.append(tampon, r.ptr);
      s += ";";
    }
  }
  return s;
}

std::string script_langue_demarrage(std::string_view langue) {
  if (langue.size() < 2 || langue.size() > 8) return {};
  for (char c : langue)
    if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-')) return {};
  return "document.documentElement.setAttribute(\"data-langue-demarrage\",\"" + std::string(langue) + "\");";
}
