// WebKit automation, so that WebKitWebDriver drives the application's first window.
#include "interne.hpp"

namespace cadre {

namespace {
using InfoApplication = Possede<WebKitApplicationInfo, webkit_application_info_unref>;
}

// Two steps follow the permission: WebKit announces a session through automation-started, where it
// receives the application's name, then that session asks for a view through create-web-view. Both
// handlers get this Impl as their raw data pointer, so it must outlive the context's signals.
void Application::Impl::autoriser_automation() {
  webkit_web_context_set_automation_allowed(web.get(), TRUE);
  g_signal_connect(web.get(), "automation-started", G_CALLBACK(+[](WebKitWebContext*, WebKitAutomationSession* s, gpointer d) {
                     auto* impl = static_cast<Impl*>(d);
                     InfoApplication info(webkit_application_info_new());
                     webkit_application_info_set_name(info.get(), impl->options.nom_automation.c_str());
                     webkit_automation_session_set_application_info(s, info.get());
                     g_signal_connect(s, "create-web-view", G_CALLBACK(+[](WebKitAutomationSession*, gpointer d2) -> WebKitWebView* {
                                        auto* i = static_cast<Impl*>(d2);
                                        // Hands over a view that is already open instead of making
                                        // one. The first configured window is chosen, or "main"
                                        // when none is configured; if no window has that label,
                                        // the answer is null.
                                        auto* f = i->trouver(i->contexte.fenetres.empty() ? "main" : i->contexte.fenetres.front().label);
                                        return f ? f->vue : nullptr;
                                      }),
                                      impl);
                   }),
                   this);
}

}  // namespace cadre
