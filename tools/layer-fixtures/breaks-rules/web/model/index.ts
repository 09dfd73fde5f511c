export type Matter = { id: string };
