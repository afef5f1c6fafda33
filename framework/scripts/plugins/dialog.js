// Native dialogs: window.__CADRE__.dialog. window.alert and window.confirm become the
// native message box and confirmation (the latter answers a promise).
(function () {
  "use strict";
  const cadre = window.__CADRE__;
  if (!cadre) return;
  const invoke = cadre.core.invoke;
  function options(o) { return typeof o === "string" ? { title: o } : Object.assign({}, o || {}); }
  function message(texte, o) {
    const opt = options(o);
    return invoke("plugin:dialog|message", { message: String(texte), title: opt.title, kind: opt.kind, buttons: opt.buttons || "Ok" });
  }
  const dialog = {
    open: function (o) { return invoke("plugin:dialog|open", { options: Object.assign({}, o || {}) }); },
    save: function (o) { return invoke("plugin:dialog|save", { options: Object.assign({}, o || {}) }); },
    message: message,
    ask: function (texte, o) { return message(texte, Object.assign(options(o), { buttons: "YesNo" })); },
    confirm: function (texte, o) { return message(texte, Object.assign(options(o), { buttons: "OkCancel" })); },
  };
  Object.defineProperty(cadre, "dialog", { enumerable: true, value: dialog });
  window.alert = function (texte) { message(texte === undefined ? "" : texte).catch(function () {}); };
  window.confirm = function (texte) {
    return dialog.confirm(texte === undefined ? "" : texte).catch(function () { return false; });
  };
})();
