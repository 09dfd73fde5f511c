import { rows } from "../evidence";
import { open } from "../../shell";
export const claims = () => [rows, open];
