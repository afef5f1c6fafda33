/*
 * Returns the nine script constants of the included headers as one list in a fixed order; the
 * views copy nothing, so the constants must outlive them.
 */
#include "SCRIPT_CLIPBOARD_MANAGER.hpp"
#include "SCRIPT_DIALOG.hpp"
#include "SCRIPT_HTTP.hpp"
#include "SCRIPT_LOG.hpp"
#include "SCRIPT_NOTIFICATION.hpp"
#include "SCRIPT_OPENER.hpp"
#include "SCRIPT_PROCESS.hpp"
#include "SCRIPT_RACCOURCIS.hpp"
#include "SCRIPT_UPDATER.hpp"
#include "cadre/plugins.hpp"

namespace cadre::plugins {

std::vector<std::string_view> scripts_page() {
  return {SCRIPT_CLIPBOARD_MANAGER, SCRIPT_DIALOG,  SCRIPT_HTTP,    SCRIPT_LOG,       SCRIPT_NOTIFICATION,
          SCRIPT_OPENER,            SCRIPT_PROCESS, SCRIPT_UPDATER, SCRIPT_RACCOURCIS};
}

}  // namespace cadre::plugins
