export const installFakeBridge = () => null;
