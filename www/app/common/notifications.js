// One toast under the title bar and, for anything but an error, a system notification.
"use strict";

const elNotificationToast = document.getElementById("notification-toast");
const elNotificationToastTexte = document.getElementById("notification-toast-texte");

let notificationToastTimeoutId = null;
let notificationToastMasquageId = null;
let notificationsToastActives = true;
let notificationsWindowsActives = true;

// The settings' two switches: the toast under the title bar, the system notification.
function definirNotificationsActives(toast, systeme) {
  notificationsToastActives = toast;
  notificationsWindowsActives = systeme;
}

function afficherNotificationTemporaire(message, dureeMs = 4000, options = {}) {
  const opts = options || {};
  if (notificationsToastActives && elNotificationToast) {
    if (elNotificationToastTexte) elNotificationToastTexte.textContent = message;
    elNotificationToast.classList.toggle("erreur", opts.type === "erreur");
    elNotificationToast.hidden = false;
    // One frame in the shown but transparent state, so that the fade plays.
    requestAnimationFrame(function () { elNotificationToast.classList.add("visible"); });
    // A new call replaces the text and restarts the whole duration, even mid-fade-out.
    clearTimeout(notificationToastTimeoutId);
    clearTimeout(notificationToastMasquageId);
    notificationToastMasquageId = null;
    notificationToastTimeoutId = setTimeout(function () {
      notificationToastTimeoutId = null;
      elNotificationToast.classList.remove("visible");
      notificationToastMasquageId = setTimeout(function () {
        notificationToastMasquageId = null;
        elNotificationToast.hidden = true;
      }, 300);
    }, dureeMs);
  }
  // An error answers something the user just did in the window: toast only.
  if (opts.type !== "erreur") envoyerNotificationSysteme(message, opts);
}

async function envoyerNotificationSysteme(corps, options = {}) {
  if (!notificationsWindowsActives) return;
  const plugin = window.__CADRE__.notification;
  if (!plugin) return;
  try {
    // Permission is asked at the first real notification, never at start.
    let permis = await plugin.isPermissionGranted();
    if (!permis) permis = (await plugin.requestPermission()) === "granted";
    if (!permis) return;
    const notification = {
      title: options.titre || "Vantelor Raduveva",
      body: options.corps || corps,
      sound: "Default",
    };
    if (options.chemin) {
      let miniature = null;
      try {
        miniature = await invoke("generer_miniature", {
          chemin: options.chemin, typeMedia: options.typeMedia || "video", grande: false, tresGrande: false,
        });
      } catch (_) { /* no thumbnail: sent without an attachment */ }
      if (miniature) notification.attachments = [{ id: "pochette", url: window.__CADRE__.core.convertFileSrc(miniature) }];
    }
    Promise.resolve(plugin.sendNotification(notification)).catch(function (e) {
      log("Notification Windows impossible : " + e);
    });
  } catch (e) {
    log("Notification Windows impossible : " + e);
  }
}
