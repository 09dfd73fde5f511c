import { rows } from "../evidence/list";
import { open } from "../../shell";
export const claims = () => [rows, open];
