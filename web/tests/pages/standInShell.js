// A stand-in for the shell's page-side object, injected before the page loads.
// It answers from window.__QJ_FIXTURES__ ({commands, ops}; an answer of the
// form {"$reject": value} rejects with that value), records every call in
// window.__QJ_CALLS__, and window.__QJ_FIRE__(event, payload) plays a shell event.
(() => {
  const fixtures = window.__QJ_FIXTURES__ || { commands: {}, ops: {} };
  const calls = [];
  const listeners = new Map();
  const settle = (table, name, args) => {
    if (!Object.prototype.hasOwnProperty.call(table || {}, name)) return Promise.reject(`${name} not found`);
    const answer = table[name];
    if (answer && typeof answer === "object" && "$reject" in answer) return Promise.reject(answer.$reject);
    return Promise.resolve(answer);
  };
  window.__QJ_CALLS__ = calls;
  window.__QJ_FIRE__ = (event, payload) => {
    for (const handler of [...(listeners.get(event) || [])]) handler({ event, payload, id: 0 });
  };
  window.__QJ__ = {
    invoke(command, args) {
      calls.push({ kind: "invoke", name: command, args });
      return settle(fixtures.commands, command, args);
    },
    op(module, operation, args) {
      const name = `${module}.${operation}`;
      calls.push({ kind: "op", name, args: args || {} });
      return settle(fixtures.ops, name, args);
    },
    listen(event, handler) {
      const entry = (payload) => handler(payload);
      if (!listeners.has(event)) listeners.set(event, new Set());
      listeners.get(event).add(entry);
      return () => listeners.get(event).delete(entry);
    },
    emit(event, payload, targetLabel) {
      calls.push({ kind: "emit", name: event, args: { payload, targetLabel: targetLabel ?? null } });
      return Promise.resolve();
    },
    assetUrl(path) {
      return `asset://localhost/${encodeURIComponent(path)}`;
    },
  };
})();
