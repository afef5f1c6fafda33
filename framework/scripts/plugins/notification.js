// System notifications: window.__CADRE__.notification, and the page's Notification
// interface sends system notifications too.
(function () {
  "use strict";
  const cadre = window.__CADRE__;
  if (!cadre) return;
  const invoke = cadre.core.invoke;
  function sendNotification(options) {
    const o = typeof options === "string" ? { title: options } : Object.assign({}, options || {});
    return invoke("plugin:notification|notify", { options: o });
  }
  const notification = {
    isPermissionGranted: function () { return invoke("plugin:notification|is_permission_granted"); },
    requestPermission: function () { return invoke("plugin:notification|request_permission"); },
    sendNotification: sendNotification,
  };
  Object.defineProperty(cadre, "notification", { enumerable: true, value: notification });

  let permission = "granted";
  function NotificationSysteme(titre, options) {
    if (!(this instanceof NotificationSysteme)) throw new TypeError("Notification needs new");
    const o = options || {};
    this.title = String(titre);
    this.body = o.body || "";
    this.icon = o.icon;
    sendNotification({ title: this.title, body: this.body, icon: this.icon }).catch(function (e) { console.error(e); });
  }
  NotificationSysteme.prototype.close = function () {};
  NotificationSysteme.prototype.addEventListener = function () {};
  NotificationSysteme.prototype.removeEventListener = function () {};
  Object.defineProperty(NotificationSysteme, "permission", { get: function () { return permission; } });
  NotificationSysteme.requestPermission = function (rappel) {
    return notification.requestPermission().then(function (p) {
      permission = p;
      if (typeof rappel === "function") rappel(p);
      return p;
    });
  };
  Object.defineProperty(window, "Notification", { value: NotificationSysteme, writable: true, configurable: true });
})();
