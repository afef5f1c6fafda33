// Clipboard: window.__CADRE__.clipboardManager.
(function () {
  "use strict";
  const cadre = window.__CADRE__;
  if (!cadre) return;
  const invoke = cadre.core.invoke;
  Object.defineProperty(cadre, "clipboardManager", {
    enumerable: true,
    value: {
      readText: function () { return invoke("plugin:clipboard-manager|read_text"); },
      writeText: function (texte) { return invoke("plugin:clipboard-manager|write_text", { text: String(texte) }); },
      clear: function () { return invoke("plugin:clipboard-manager|clear"); },
    },
  });
})();
