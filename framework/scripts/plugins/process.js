// Exit and restart: window.__CADRE__.process.
(function () {
  "use strict";
  const cadre = window.__CADRE__;
  if (!cadre) return;
  const invoke = cadre.core.invoke;
  Object.defineProperty(cadre, "process", {
    enumerable: true,
    value: {
      exit: function (code) { return invoke("plugin:process|exit", { code: code || 0 }); },
      relaunch: function () { return invoke("plugin:process|restart"); },
    },
  });
})();
