// The stored switches of the notifications (common/notifications.js), applied at their
// place among the start's preference groups.
"use strict";

declarerPreferences({
  nom: "notifications",
  cles: {
    notificationsToastActives: { defaut: true, lire: function () { return !!notificationsToastActives; } },
    notificationsWindowsActives: { defaut: true, lire: function () { return !!notificationsWindowsActives; } },
  },
  appliquer(v) {
    definirNotificationsActives(v.notificationsToastActives, v.notificationsWindowsActives);
    cocher("chk-notifications-toast", notificationsToastActives);
    cocher("chk-notifications-windows", notificationsWindowsActives);
  },
});
