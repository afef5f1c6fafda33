#pragma once
// Media files over loopback HTTP. The web view's media pipeline reads http(s) and blob
// addresses only, never a custom scheme, so a local file reaches an <audio>/<video>
// element through this server, with ranges, instead of as a blob of the whole file.
// It listens on 127.0.0.1 alone, on a port of the system's choice, and answers only
// requests whose path starts with the key the application's page was given.
//
// Any local process may connect, key or not: a connection that brings no complete request
// within `delai_inactivite_ms` of its opening or of its last answer is closed, and beyond
// `connexions_max` open ones a new connection closes the one idle the longest (or is itself
// closed when none is idle). An answer being sent is never cut for time: a paused player
// stops reading.
#include <glib.h>

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "gobjet.hpp"

namespace cadre {

struct ReglagesServeurMedia {
  unsigned delai_inactivite_ms = 30000;
  std::size_t connexions_max = 256;
};

class ServeurMedia {
 public:
  // Listens at once, its sources in the thread-default main context; see `demarre`.
  explicit ServeurMedia(std::string jeton, ReglagesServeurMedia reglages = {});
  ~ServeurMedia();
  ServeurMedia(const ServeurMedia&) = delete;
  ServeurMedia& operator=(const ServeurMedia&) = delete;

  bool demarre() const;
  // "http://127.0.0.1:<port>", and it followed by "/<key>/"; both "" when not started.
  const std::string& origine() const;
  const std::string& base() const;

  // The bridge's large replies, read at "<base>__reponse/<token>" by the application's own
  // pages alone (their Origin): the bytes of a token, once; none for an unknown one.
  using Reponses = std::function<detail::Possede<GBytes, g_bytes_unref>(std::string_view jeton)>;
  void servir_reponses(Reponses reponses);

  struct Etat;

 private:
  std::unique_ptr<Etat> etat_;
};

}  // namespace cadre
