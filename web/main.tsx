import "./styles/app.css";
import { startPage } from "./shell/start";

startPage();
