// Self-update: window.__CADRE__.updater.check() answers null or an update whose
// downloadAndInstall(onEvent) reports Started, Progress and Finished.
(function () {
  "use strict";
  const cadre = window.__CADRE__;
  if (!cadre) return;
  const invoke = cadre.core.invoke;
  let n = 0;
  function avecProgres(commande, rid, surEvenement) {
    const canal = "cadre://mise-a-jour/" + rid + "/" + (++n);
    let arret = null;
    return cadre.event.listen(canal, function (e) { if (typeof surEvenement === "function") surEvenement(e.payload); })
      .then(function (f) { arret = f; return invoke("plugin:updater|" + commande, { rid: rid, canal: canal }); })
      .finally(function () { if (arret) arret(); });
  }
  function Update(meta) {
    this.rid = meta.rid;
    this.currentVersion = meta.currentVersion;
    this.version = meta.version;
    this.date = meta.date;
    this.body = meta.body;
    this.rawJson = meta.rawJson;
  }
  Update.prototype.download = function (surEvenement) { return avecProgres("raduveva", this.rid, surEvenement); };
  Update.prototype.install = function () { return invoke("plugin:updater|install", { rid: this.rid }); };
  Update.prototype.downloadAndInstall = function (surEvenement) { return avecProgres("raduveva_and_install", this.rid, surEvenement); };
  Update.prototype.close = function () { return Promise.resolve(); };
  Object.defineProperty(cadre, "updater", {
    enumerable: true,
    value: {
      check: function (options) {
        return invoke("plugin:updater|check", Object.assign({}, options || {})).then(function (m) { return m ? new Update(m) : null; });
      },
      Update: Update,
    },
  });
})();
