// Injected at document start into the top frame of the program's own pages
// (app://localhost/ only). It is the page's only way to the shell: every
// message carries the per-run key, which lives in this closure and nowhere
// the page's other frames reach, and goes out through a function that the
// program's web process module gives the main frame of those pages alone.
(function (runKey) {
  "use strict";
  if (window.__QJ__) return;
  // The program's web process module puts these functions on the window of
  // its own pages; taken off again before any of the page's own scripts run.
  var send = typeof window.__qjPost === "function" ? window.__qjPost : null;
  var takeAnswer = typeof window.__qjTakeAnswer === "function" ? window.__qjTakeAnswer : null;
  delete window.__qjPost;
  delete window.__qjTakeAnswer;
  var listeners = new Map();
  var nextListener = 1;

  // A large answer comes in shared memory, taken once under the token the
  // reply names, as text this page owns: a text result as it is, anything
  // else JSON. If it cannot be had whole (gone, too large for this page's
  // memory, not UTF-8, which the module hands as an empty text), the call
  // rejects with the command's own error.
  function shared(envelope) {
    var value;
    try {
      var text = takeAnswer ? takeAnswer(String(envelope.shared)) : null;
      if (typeof text !== "string" || text === "") throw new Error("no answer");
      value = envelope.text ? text : JSON.parse(text);
    } catch (error) {
      return Promise.reject(envelope.lost);
    }
    return envelope.ok ? value : Promise.reject(value);
  }

  // A message the shell does not take is refused in one way, whatever the
  // reason, so a page learns nothing of why.
  var refused = "The shell did not answer.";

  // `onHead`, when given, is called with the plain members at the end of a
  // large answer that the reply carries ahead of it (a list page's cursor),
  // before the answer itself is taken and parsed: within the reply's own
  // call, so that whatever it asks for next goes out at once rather than
  // after the page's next turn.
  function post(message, onHead) {
    message.key = runKey;
    return new Promise(function (resolve, reject) {
      if (!send) throw refused;
      send(JSON.stringify(message), function (text) {
        if (typeof text !== "string") {
          reject(refused);
          return;
        }
        var envelope;
        try {
          envelope = JSON.parse(text);
        } catch (error) {
          reject(error);
          return;
        }
        if (onHead && envelope.shared !== undefined && envelope.ok && envelope.head !== null && typeof envelope.head === "object") {
          try {
            onHead(envelope.head);
          } catch (error) {
            setTimeout(function () { throw error; });
          }
        }
        resolve(envelope);
      });
    }).then(function (envelope) {
      if (envelope.shared !== undefined) return shared(envelope);
      if (envelope.ok) return envelope.value;
      throw envelope.error;
    });
  }

  function receive(event, payload, id) {
    var handlers = listeners.get(event);
    if (!handlers) return;
    Array.from(handlers.values()).forEach(function (handler) {
      try {
        handler({ event: event, payload: payload, id: id });
      } catch (error) {
        setTimeout(function () { throw error; });
      }
    });
  }

  var bridge = {
    invoke: function (command, args, onHead) {
      return post({ kind: "invoke", command: String(command), args: args === undefined ? {} : args }, typeof onHead === "function" ? onHead : null);
    },
    op: function (module, operation, args) {
      return post({ kind: "op", module: String(module), operation: String(operation), args: args === undefined ? {} : args });
    },
    listen: function (event, handler) {
      var id = nextListener++;
      if (!listeners.has(event)) listeners.set(event, new Map());
      listeners.get(event).set(id, handler);
      return function unlisten() {
        var handlers = listeners.get(event);
        if (handlers) handlers.delete(id);
      };
    },
    emit: function (event, payload, targetLabel) {
      var message = { kind: "emit", event: String(event), payload: payload === undefined ? null : payload };
      if (targetLabel !== undefined && targetLabel !== null) message.target = String(targetLabel);
      return post(message);
    },
    assetUrl: function (path) {
      return "asset://localhost/" + encodeURIComponent(String(path));
    },
  };
  Object.defineProperty(bridge, "__receive", { value: receive });
  Object.freeze(bridge);
  Object.defineProperty(window, "__QJ__", { value: bridge, writable: false, configurable: false, enumerable: false });
})("__QJ_RUN_KEY__");
