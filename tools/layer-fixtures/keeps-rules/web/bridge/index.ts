export const invoke = () => null;
