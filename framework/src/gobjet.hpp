#pragma once
// Owning holders for GLib references: one unref when the holder goes, none twice.
#include <glib-object.h>

#include <memory>

namespace cadre::detail {

template <auto Liberer>
struct Liberateur {
  template <typename T>
  void operator()(T* p) const {
    Liberer(p);
  }
};

// Possede<GBytes, g_bytes_unref>, or Possede<GFile> for any GObject.
template <typename T, auto Liberer = g_object_unref>
using Possede = std::unique_ptr<T, Liberateur<Liberer>>;

// Takes over a reference the caller already owns (a `_new`, a transfer-full return).
template <auto Liberer = g_object_unref, typename T>
Possede<T, Liberer> posseder(T* p) {
  return Possede<T, Liberer>(p);
}

}  // namespace cadre::detail
