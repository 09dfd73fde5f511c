export { claims } from "./workspace/claims";
export { rows } from "./workspace/evidence";
