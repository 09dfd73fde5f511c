import { installFakeBridge } from "../../bridge/testing";
import { claims } from ".";
installFakeBridge();
claims();
