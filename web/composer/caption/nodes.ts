// The caption and signature block as editor nodes: the schema the editor
// module fixes, drawn by the views here.

import { ReactNodeViewRenderer } from "@tiptap/react";
import { captionSchema, signatureSchema } from "../editor/nodes";
import { CaptionView } from "./CaptionView";
import { SignatureView } from "./SignatureView";

export const captionNode = captionSchema.extend({
  addNodeView() {
    return ReactNodeViewRenderer(CaptionView);
  },
});

export const signatureNode = signatureSchema.extend({
  addNodeView() {
    return ReactNodeViewRenderer(SignatureView);
  },
});
