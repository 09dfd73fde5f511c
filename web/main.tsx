import "./styles/app.css";
import { windowParts } from "./areas";
import { startPage } from "./shell/start";

startPage(windowParts);
