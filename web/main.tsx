import "./styles/app.css";
import { createRoot } from "react-dom/client";

// Placeholder entry until the view router lands: it shows which view the
// address asks for, so a window is never blank.
function Placeholder() {
  const view = new URLSearchParams(window.location.search).get("view") ?? "launcher";
  return <main className="placeholder">Quorva Jyx · {view}</main>;
}

createRoot(document.getElementById("root")!).render(<Placeholder />);
