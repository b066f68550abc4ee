// The page of the end-to-end tests: what an allowed page does with zelBridge, on channels
// that each exercise one behaviour. What the page observes it reports to the host on the
// channel "seen", so the Java side sees the whole conversation.
//
//   chat     text: echoes "echo:" + the text
//   blob     binary: echoes the bytes, each + 1
//   upper    host request answered at once with the text in capitals
//   later    host request answered through a promise that settles on the next "release" text;
//            a text on "later" reports itself (held while a request there waits)
//   other    a text that reports itself (another channel keeps flowing)
//   throws   host request whose handler throws
//   rejects  host request whose promise is rejected with an Error
//   forever  host request whose promise never settles
'use strict';

var waiting = [];
function seen(text) { zelBridge.sendText('seen', text); }

zelBridge.onText('chat', function (text) { zelBridge.sendText('chat', 'echo:' + text); });
zelBridge.onBinary('blob', function (buffer) {
  var bytes = new Uint8Array(buffer);
  var out = new Uint8Array(bytes.length);
  for (var i = 0; i < bytes.length; i++) out[i] = (bytes[i] + 1) & 0xff;
  zelBridge.sendBinary('blob', out.buffer);
});
zelBridge.onRequest('upper', function (text) { return text.toUpperCase(); });
zelBridge.onRequest('later', function (text) {
  seen('later-request:' + text);
  return new Promise(function (resolve) { waiting.push(function () { resolve('later:' + text); }); });
});
zelBridge.onText('later', function (text) { seen('later-text:' + text); });
zelBridge.onText('other', function (text) { seen('other-text:' + text); });
zelBridge.onText('release', function () { var settle = waiting.shift(); if (settle) settle(); });
zelBridge.onRequest('throws', function () { throw new Error('boom'); });
zelBridge.onRequest('rejects', function (text) { return Promise.reject(new Error('denied: ' + text)); });
zelBridge.onRequest('forever', function () { return new Promise(function () {}); });

// Page requests to the host; the outcome is reported on "seen".
function askHost(channel, text) {
  zelBridge.request(channel, text).then(
    function (reply) { seen('reply:' + channel + ':' + reply); },
    function (error) { seen('error:' + channel + ':' + error.message); });
}

function sendBytes(count) {
  var bytes = new Uint8Array(count);
  for (var i = 0; i < count; i++) bytes[i] = i & 0xff;
  zelBridge.sendBinary('blob', bytes.buffer);
}

seen('loaded');
