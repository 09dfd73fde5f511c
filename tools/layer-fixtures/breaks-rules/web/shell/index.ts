import { invoke } from "../bridge";
import type { Matter } from "../model";
export const open = (matter: Matter) => invoke();
