// The platform, read once before anything calls the host: one set of interface files
// serves the desktop and the Android device, and the few branches test this flag.
"use strict";

const estAndroid = /android/i.test(navigator.userAgent);
