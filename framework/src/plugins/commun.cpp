/*
 * Stateless conversions between a bridge call's texts and what plugins work with: JSON arguments,
 * command names and base64.
 */
#include "plugins/commun.hpp"

#include <sodium.h>

namespace cadre::plugins {

nlohmann::json arguments(const Appel& a) {
  // With exceptions off, a text that does not parse gives a discarded value, which is no object.
  auto j = nlohmann::json::parse(a.args, nullptr, false);
  return j.is_object() ? j : nlohmann::json::object();
}

std::string_view nom_commande(const Appel& a) {
  std::string_view c = a.commande;
  auto barre = c.find('|');
  return barre == std::string_view::npos ? std::string_view{} : c.substr(barre + 1);
}

std::string texte_json(std::string_view s) {
  // Invalid UTF-8 becomes U+FFFD instead of throwing.
  return nlohmann::json(std::string(s)).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::string base64(std::string_view octets) {
  // The length counts the NUL: 3 bytes need 5.
  std::string r(sodium_base64_ENCODED_LEN(octets.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
  sodium_bin2base64(r.data(), r.size(), reinterpret_cast<const unsigned char*>(octets.data()), octets.size(),
                    sodium_base64_VARIANT_ORIGINAL);
  r.resize(r.size() - 1);  // the terminating NUL
  return r;
}

std::optional<std::string> depuis_base64(std::string_view texte) {
  std::string r(texte.size() / 4 * 3 + 3, '\0');
  size_t longueur = 0;
  const char* fin = nullptr;
  // Decoding stops at the first foreign character, so the end is compared too.
  if (sodium_base642bin(reinterpret_cast<unsigned char*>(r.data()), r.size(), texte.data(), texte.size(), " \t\r\n",
                        &longueur, &fin, sodium_base64_VARIANT_ORIGINAL) != 0 ||
      fin != texte.data() + texte.size())
    return std::nullopt;
  r.resize(longueur);
  return r;
}

}  // namespace cadre::plugins
