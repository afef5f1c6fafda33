// Links and folders through the system: window.__CADRE__.opener. A link meant for a new
// window (target "_blank", or clicked with Ctrl or Shift) opens in the system browser.
(function () {
  "use strict";
  const cadre = window.__CADRE__;
  if (!cadre) return;
  const invoke = cadre.core.invoke;
  const opener = {
    openUrl: function (url, avec) { return invoke("plugin:opener|open_url", { url: String(url), with: avec }); },
    openPath: function (chemin, avec) { return invoke("plugin:opener|open_path", { path: String(chemin), with: avec }); },
    revealItemInDir: function (chemin) {
      return invoke("plugin:opener|reveal_item_in_dir", Array.isArray(chemin) ? { paths: chemin.map(String) } : { path: String(chemin) });
    },
  };
  Object.defineProperty(cadre, "opener", { enumerable: true, value: opener });
  const PROTOCOLES = ["http:", "https:", "mailto:", "tel:"];
  window.addEventListener("click", function (e) {
    if (e.defaultPrevented || e.button !== 0 || e.metaKey || e.altKey) return;
    const lien = e.composedPath().find(function (n) { return n instanceof Element && n.tagName === "A"; });
    if (!lien || !lien.href) return;
    if (!(lien.target === "_blank" || e.ctrlKey || e.shiftKey)) return;
    let url;
    try { url = new URL(lien.href); } catch (_) { return; }
    if (!PROTOCOLES.includes(url.protocol)) return;
    e.preventDefault();
    opener.openUrl(url.href).catch(function (x) { console.error(x); });
  });
})();
