import "./styles/app.css";
import { startPage } from "./shell/start";

// The areas' code loads only in the windows that show them; the launcher
// paints without it.
startPage(() => import("./areas").then((module) => module.windowParts));
