// Fixtures of the evidence area's tests.

import type { EvidenceDetail } from "../../model/evidence";

/** An evidence detail as the service answers it, with `over` in place of its fields. */
export const evidenceDetail = (over: Partial<EvidenceDetail> = {}) =>
  ({
    id: "e1",
    code: "HFS-0033",
    title: "Supply agreement",
    custodian: null,
    evidenceType: "CONTRACT",
    privilege: "NON_PRIVILEGED",
    productionStatus: "REVIEWED",
    significance: null,
    mimeType: "application/pdf",
    byteSize: 10,
    pageCount: 4,
    dateCreated: null,
    uploadedAt: "2024-01-02T09:00:00Z",
    batesBegin: null,
    batesEnd: null,
    location: "TAMBERON",
    path: null,
    description: null,
    originalFilename: "agreement.pdf",
    sha256: "ab".repeat(32),
    source: null,
    dateNote: null,
    significanceNote: null,
    flagged: null,
    uploadedBy: null,
    integrityOk: null,
    downloadable: true,
    previewable: false,
    family: { parent: null, members: [] },
    links: { counts: [], facts: [], people: [] },
    version: "1",
    authenticationNote: null,
    annotations: [],
    ...over,
  }) as EvidenceDetail;
