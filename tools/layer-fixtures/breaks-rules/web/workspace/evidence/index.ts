export { rows } from "./list";
