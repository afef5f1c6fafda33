// Journal lines to the host: window.__CADRE__.log.
(function () {
  "use strict";
  const cadre = window.__CADRE__;
  if (!cadre) return;
  const invoke = cadre.core.invoke;
  function niveau(n) { return function (message) { return invoke("plugin:log|log", { level: n, message: String(message) }); }; }
  Object.defineProperty(cadre, "log", {
    enumerable: true,
    value: { trace: niveau(1), debug: niveau(2), info: niveau(3), warn: niveau(4), error: niveau(5) },
  });
})();
