#pragma once
// Large replies waiting for their page: the bridge keeps a reply's bytes under a random
// single-use token and answers the call with the token alone; the page then reads the
// bytes from the loopback server. Handing a text of megabytes to the engine would
// otherwise hold the main thread for tens of milliseconds.
//
// A token is read once. What a page never reads goes when its page goes (`oublier`) or
// after `DUREE_MAX_US` (`expirer`).
#include <glib.h>

#include <map>
#include <string>
#include <string_view>

#include "gobjet.hpp"

namespace cadre::detail {

class ReponsesDifferees {
 public:
  // Well beyond a page's slowest turn to read its reply.
  static constexpr gint64 DUREE_MAX_US = 60 * G_USEC_PER_SEC;

  // Keeps the bytes for the view's page (the view compared, never used) and gives their token.
  std::string deposer(const void* vue, Possede<GBytes, g_bytes_unref> octets, gint64 maintenant_us);
  // The bytes once; none for an unknown token or one already read.
  Possede<GBytes, g_bytes_unref> retirer(std::string_view jeton);
  void oublier(const void* vue);
  void expirer(gint64 maintenant_us);
  bool vide() const { return attente_.empty(); }

 private:
  struct Attente {
    Possede<GBytes, g_bytes_unref> octets;
    const void* vue;
    gint64 echeance_us;
  };
  std::map<std::string, Attente, std::less<>> attente_;
};

}  // namespace cadre::detail
