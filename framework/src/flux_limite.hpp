#pragma once
// An input stream that yields at most N bytes of another one (byte ranges of local files).
#include <gio/gio.h>

#include <cstdint>

namespace cadre::detail {
GInputStream* flux_limite_nouveau(GInputStream* base, std::uint64_t longueur);
}
