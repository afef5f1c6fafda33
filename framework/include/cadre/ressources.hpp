#pragma once
// Packaged interface files: a build-time table of Brotli streams, looked up by exact key.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace cadre {

struct FichierEmpaquete {
  std::string_view cle;                // "/index.html": path below www/, leading "/"
  std::span<const std::uint8_t> brotli;  // the stored stream, never decompressed in place
};

class FournisseurRessources {
 public:
  // `fichiers` must be sorted by key (the generator writes it so); `empreintes` are the
  // "'sha256-…'" source expressions of the packaged scripts, in key order.
  FournisseurRessources(std::span<const FichierEmpaquete> fichiers,
                        std::span<const std::string_view> empreintes)
      : fichiers_(fichiers), empreintes_(empreintes) {}

  // The decompressed bytes, or nothing when the key is unknown (case-sensitive) or its
  // stream does not decompress. Decompresses anew on each call: the application's scheme
  // keeps what it serves.
  std::optional<std::string> get(std::string_view cle) const;
  void iterer(const std::function<void(std::string_view, std::span<const std::uint8_t>)>&) const;
  std::vector<std::string> empreintes_scripts(std::string_view page) const;
  std::size_t taille() const { return fichiers_.size(); }

 private:
  std::span<const FichierEmpaquete> fichiers_;
  std::span<const std::string_view> empreintes_;
};

// Type MIME served for a key, from its extension.
std::string_view type_mime(std::string_view chemin);

}  // namespace cadre
