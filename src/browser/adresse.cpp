/*
 * Checks an address typed or passed as text and returns it in the form GLib writes back. The text
 * is trimmed, must have a scheme, must parse, and for web-like schemes must name a host; each
 * failure has its own French message.
 */
#include "browser/adresse.hpp"

#include <glib.h>

#include <array>

namespace {

// Schemes whose addresses name a host: one without is no address.
bool scheme_avec_hote(std::string_view s) {
  constexpr std::array<std::string_view, 5> avec{"http", "https", "ftp", "ws", "wss"};
  for (auto a : avec)
    if (a == s) return true;
  return false;
}

// Drops spaces, tabs, line breaks and other control bytes at both ends. The unsigned cast keeps
// UTF-8 bytes from 0x80 up from counting as negative and being trimmed.
std::string_view sans_blancs_autour(std::string_view t) {
  auto blanc = [](char c) { return static_cast<unsigned char>(c) <= 0x20; };
  while (!t.empty() && blanc(t.front())) t.remove_prefix(1);
  while (!t.empty() && blanc(t.back())) t.remove_suffix(1);
  return t;
}

}  // namespace

Resultat<std::string> analyser_adresse(std::string_view brut) {
  std::string texte(sans_blancs_autour(brut));
  if (texte.empty()) return erreur("Adresse invalide : adresse vide");
  const char* scheme = g_uri_peek_scheme(texte.c_str());
  if (!scheme) return erreur("Adresse invalide : il manque le schema (par exemple https://)");
  GError* e = nullptr;
  // ENCODED keeps percent escapes as they are: "%2F" is not turned into a slash.
  GUri* uri = g_uri_parse(texte.c_str(), static_cast<GUriFlags>(G_URI_FLAGS_PARSE_RELAXED | G_URI_FLAGS_ENCODED), &e);
  if (!uri) {
    int code = e ? e->code : G_URI_ERROR_FAILED;
    if (e) g_error_free(e);
    switch (code) {
      case G_URI_ERROR_BAD_HOST: return erreur("Adresse invalide : nom d'hote incorrect");
      case G_URI_ERROR_BAD_PORT: return erreur("Adresse invalide : port incorrect");
      case G_URI_ERROR_BAD_USER:
      case G_URI_ERROR_BAD_PASSWORD:
      case G_URI_ERROR_BAD_AUTH_PARAMS: return erreur("Adresse invalide : identifiants incorrects");
      default: return erreur("Adresse invalide : caracteres non permis");
    }
  }
  const char* hote = g_uri_get_host(uri);
  bool sans_hote = scheme_avec_hote(scheme) && (!hote || !*hote);
  char* ecrite = g_uri_to_string(uri);
  std::string resultat = ecrite ? ecrite : texte;
  g_free(ecrite);
  g_uri_unref(uri);
  if (sans_hote) return erreur("Adresse invalide : nom d'hote manquant");
  return resultat;
}
