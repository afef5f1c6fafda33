#pragma once
// Reading of one bridge message, apart so that the host tests reach it.
#include <string_view>

#include "cadre/application.hpp"

typedef struct _JSCValue JSCValue;

namespace cadre::detail {

// Reads a message, as the core script posts it, into the call's command, bytes flag and
// arguments; false for a value that is no text or lacks the key.
bool lire_message(JSCValue* valeur, std::string_view cle, Appel& appel);

}  // namespace cadre::detail
