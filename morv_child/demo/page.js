// The web page of the bridge demo: what a page of an allowed origin does with the
// `zelBridge` object that morv_child installs in its main frame. The demo host loads this
// file into the page's context and reads `pageLog` to show what the page saw.
//
// Channels used:
//   chat     text both ways: the host greets, the page answers
//   blob     binary both ways: the page sends bytes, echoes what it gets with each byte + 1
//   session  a page request the host answers ("who am I?")
//   prefs    host requests answered by the page's handler, through a promise
//   ticks    a second channel that keeps flowing while a prefs request waits
//   db       a page request the host refuses with an error answer
'use strict';

var pageLog = [];
function say(text) { pageLog.push(text); }

var preferences = { theme: 'dark', language: 'en' };
var pendingPrefs = [];  // resolvers of host requests that wait for the next tick

zelBridge.onText('chat', function (text) {
  say('chat: got "' + text + '"');
  zelBridge.sendText('chat', 'hello host, this is the page');
});

zelBridge.onBinary('blob', function (buffer) {
  var bytes = new Uint8Array(buffer);
  say('blob: got ' + bytes.length + ' bytes [' + Array.prototype.join.call(bytes, ', ') + ']');
  var reply = new Uint8Array(bytes.length);
  for (var i = 0; i < bytes.length; i++) reply[i] = (bytes[i] + 1) & 0xff;
  zelBridge.sendBinary('blob', reply.buffer);
});

// Host requests on "prefs": "get NAME" answers once the next tick arrives, so the answer
// comes from a promise that settles later. Unknown names reject with an Error.
zelBridge.onRequest('prefs', function (text) {
  say('prefs: host asks "' + text + '", answer follows on the next tick');
  var name = text.replace(/^get /, '');
  return new Promise(function (resolve, reject) {
    pendingPrefs.push(function () {
      if (Object.prototype.hasOwnProperty.call(preferences, name)) resolve(preferences[name]);
      else reject(new Error('no such preference: ' + name));
    });
  });
});

// A text on "prefs" while a request there waits is held back by the renderer.
zelBridge.onText('prefs', function (text) {
  say('prefs: got text "' + text + '"');
});

zelBridge.onText('ticks', function (text) {
  say('ticks: ' + text + (pendingPrefs.length ? ', settling the waiting prefs request' : ''));
  var settle = pendingPrefs.shift();
  if (settle) settle();
});

// Page requests: the promise settles when the host answers.
function askHost(channel, text) {
  say(channel + ': page asks "' + text + '"');
  zelBridge.request(channel, text).then(
    function (reply) { say(channel + ': host replied "' + reply + '"'); },
    function (error) { say(channel + ': host answered with an error: ' + error.message); });
}

function sendBytes() {
  zelBridge.sendBinary('blob', new Uint8Array([0xca, 0xfe, 0x00, 0x01]).buffer);
}

say('page loaded, handlers registered on chat, blob, prefs, ticks');
askHost('session', 'who am I?');
