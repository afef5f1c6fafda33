/*
 * Wraps a GInputStream so that reading ends after a set number of bytes, even if the base stream
 * holds more. Each read goes to the base from wherever it stands, so any seek must be done
 * beforehand, and what arrives is deducted from the remainder. Closing the wrapper closes the base
 * too, while finalizing it drops the reference taken at creation.
 */
#include "flux_limite.hpp"

#include <algorithm>

namespace {

struct FluxLimite {
  // Must stay first: GObject and the casts here treat both structures as one address.
  GInputStream parent;
  GInputStream* base;
  std::uint64_t restant;
};
struct FluxLimiteClass {
  GInputStreamClass parent_class;
};

G_DEFINE_TYPE(FluxLimite, flux_limite, G_TYPE_INPUT_STREAM)

gssize lire(GInputStream* flux, void* tampon, gsize taille, GCancellable* annul, GError** err) {
  auto* self = reinterpret_cast<FluxLimite*>(flux);
  if (self->restant == 0) return 0;
  // With 1000 bytes left, a request for 4096 asks the base for 1000.
  gsize n = static_cast<gsize>(std::min<std::uint64_t>(taille, self->restant));
  gssize lu = g_input_stream_read(self->base, tampon, n, annul, err);
  // End of stream (0) and errors (-1) leave the remainder unchanged.
  if (lu > 0) self->restant -= static_cast<std::uint64_t>(lu);
  return lu;
}

gboolean fermer(GInputStream* flux, GCancellable* annul, GError** err) {
  return g_input_stream_close(reinterpret_cast<FluxLimite*>(flux)->base, annul, err);
}

void finaliser(GObject* objet) {
  g_clear_object(&reinterpret_cast<FluxLimite*>(objet)->base);
  G_OBJECT_CLASS(flux_limite_parent_class)->finalize(objet);
}

void flux_limite_class_init(FluxLimiteClass* klass) {
  G_INPUT_STREAM_CLASS(klass)->read_fn = lire;
  G_INPUT_STREAM_CLASS(klass)->close_fn = fermer;
  G_OBJECT_CLASS(klass)->finalize = finaliser;
}

void flux_limite_init(FluxLimite*) {}

}  // namespace

namespace cadre::detail {
GInputStream* flux_limite_nouveau(GInputStream* base, std::uint64_t longueur) {
  auto* f = static_cast<FluxLimite*>(g_object_new(flux_limite_get_type(), nullptr));
  f->base = G_INPUT_STREAM(g_object_ref(base));
  f->restant = longueur;
  return G_INPUT_STREAM(f);
}
}  // namespace cadre::detail
