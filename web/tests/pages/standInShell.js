// The shell's end of the bridge, played for tests. The page-side object is the
// program's own script (src/platform/gtk/bridge.js), loaded after this one: it
// sends its messages through the function defined here, exactly as it sends
// them through the one the program's web process module gives the page, and
// receives events through the same call the program evaluates in the page.
//
// Answers come from window.__QJ_FIXTURES__ ({key, label, commands, ops}; keyed
// by command and by "module.operation"). An answer is a value, a function of
// the arguments (a thrown value rejects; a promise is awaited), or
// {"$reject": value}, which rejects with that value, or {"$routes": {"GET /path":
// value}} for an api_request answered by its method and path. Every message crosses as
// JSON text both ways, as it does in the program. Every call is recorded in
// window.__QJ_CALLS__; window.__QJ_FIRE__(event, payload) plays a shell event.
(() => {
  const fixtures = window.__QJ_FIXTURES__ || {};
  const commands = fixtures.commands || {};
  const ops = fixtures.ops || {};
  const calls = [];
  const json = (value) => (value === undefined ? null : JSON.parse(JSON.stringify(value)));

  const deliver = (event, payload) => {
    // What the program evaluates in each window for an event.
    if (window.__QJ__) window.__QJ__.__receive(event, json(payload));
  };

  const settle = (table, name, args, missing) => {
    if (!Object.prototype.hasOwnProperty.call(table, name)) return Promise.reject(missing);
    const answer = table[name];
    if (answer && typeof answer === "object" && "$reject" in answer) return Promise.reject(answer.$reject);
    if (answer && typeof answer === "object" && "$routes" in answer) {
      // An api_request answered by "METHOD /path" (the query left off), as the stand-in web service would.
      const route = `${args.method} ${String(args.path).split("?")[0]}`;
      return Object.prototype.hasOwnProperty.call(answer.$routes, route)
        ? Promise.resolve(answer.$routes[route])
        : Promise.reject({ status: 404, code: "not_found", message: "Not found." });
    }
    try {
      return Promise.resolve(typeof answer === "function" ? answer(args) : answer);
    } catch (thrown) {
      return Promise.reject(thrown);
    }
  };

  const answer = (message) => {
    switch (message.kind) {
      case "invoke": {
        if (typeof message.command !== "string") return Promise.reject("A command needs a name.");
        const args = message.args === undefined ? {} : message.args;
        calls.push({ kind: "invoke", name: message.command, args });
        return settle(commands, message.command, args, `Command ${message.command} not found`);
      }
      case "op": {
        const name = `${message.module}.${message.operation}`;
        const args = message.args === undefined ? {} : message.args;
        calls.push({ kind: "op", name, args });
        return settle(ops, name, args, `${name} not allowed on window ${fixtures.label || "main"}`);
      }
      case "emit": {
        if (typeof message.event !== "string") return Promise.reject("An event needs a name.");
        const target = typeof message.target === "string" ? message.target : null;
        calls.push({ kind: "emit", name: message.event, args: { payload: message.payload, targetLabel: target } });
        // The program sends it to every window, this one included, unless it names another.
        if (target === null || target === (fixtures.label || "main")) setTimeout(() => deliver(message.event, message.payload));
        return Promise.resolve(null);
      }
      default:
        return Promise.reject("Unknown message.");
    }
  };

  // The program only ever sends JSON; an Error thrown by a test's answer
  // crosses as its text.
  const wire = (outcome) => JSON.stringify(outcome);
  const failure = (thrown) => (thrown instanceof Error ? thrown.message : thrown);

  // The module's function: the message's text and a callback that gets the
  // answer's text, or null when the shell did not take the message.
  const post = (text, done) => {
    const message = JSON.parse(text);
    // A message without this run's key is left unanswered by the program.
    if (!message || typeof message !== "object" || message.key !== fixtures.key) {
      setTimeout(() => done(null));
      return;
    }
    answer(message).then(
      (value) => done(wire({ ok: true, value: value === undefined ? null : value })),
      (thrown) => done(wire({ ok: false, error: failure(thrown) })),
    );
  };

  window.__QJ_CALLS__ = calls;
  window.__QJ_FIRE__ = deliver;
  window.__qjPost = post;
})();
