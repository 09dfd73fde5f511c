// The demo case the service starts with: a commercial dispute over defective conveyor bearings,
// as a firm's litigation team would hold it. Plain data, so it can grow with the data model.

import { pageBreak } from "./files.ts";

export interface DemoUser {
  id: string;
  email: string;
  name: string;
  mfaEnabled: boolean;
}

export interface DemoFirm {
  id: string;
  name: string;
  role: "OWNER" | "MEMBER" | null;
  canOpenCases: boolean;
  practiceAreas: string[];
}

export interface DemoCounsel {
  name: string;
  firm: string | null;
  role: string | null;
  party: string | null;
}

export interface DemoMatter {
  id: string;
  firmId: string;
  name: string;
  caption: string;
  court: string | null;
  caseNumber: string | null;
  practiceArea: string;
  closedAt: string | null;
  description: string | null;
  filedAt: string | null;
  judge: string | null;
  division?: string | null;
  magistrate?: string | null;
  counsel?: DemoCounsel[];
  evidencePrefix: string;
  // The id of the client the matter is for, as its bills name it (not the firm's).
  clientId: string;
  // Who is on the matter, with the desktop role each holds there.
  members: Record<string, string>;
}

export type ContentKind = "pdf" | "email" | "text" | "csv" | "png" | "docx" | "wav" | "mp4";

export interface DemoEvidence {
  id: string;
  matterId: string;
  code: string;
  title: string;
  filename: string;
  evidenceType: string;
  custodian: string | null;
  privilege: string;
  confidentiality: string;
  productionStatus: string;
  significance: string | null;
  dateCreated: string | null;
  uploadedAt: string;
  batesBegin: string | null;
  batesEnd: string | null;
  description: string | null;
  source: string | null;
  // Kept from the demo user by an ethical screen: listed nowhere, yet its content still counts for duplicates.
  screened?: boolean;
  // Who wrote a document and to whom, as a privilege log names them (the custodian stands in for a missing author).
  author?: string;
  recipients?: string;
  // The file's own text; the service renders it as the file type named by `content`.
  content: ContentKind;
  lines: string[];
  // Kept in the case folder on the firm's drive at this relative path: the service holds only its
  // record (the fingerprint of the rendered content), not the file.
  firmDrivePath?: string;
}

export interface DemoFact {
  id: string;
  matterId: string;
  code: string;
  text: string;
  date: string | null;
  status: string;
  evidenceCodes: string[];
}

export interface DemoPerson {
  id: string;
  matterId: string;
  fullName: string;
  title: string | null;
  organization: string;
  side: "CLIENT" | "OPPOSING" | "THIRD_PARTY";
  email: string | null;
}

export interface DemoDevice {
  id: string;
  userId: string;
  deviceName: string;
  platform: string;
  createdAt: string;
  lastUsedAt: string;
  ip: string | null;
}

export interface DemoCase {
  users: DemoUser[];
  firms: DemoFirm[];
  matters: DemoMatter[];
  evidence: DemoEvidence[];
  facts: DemoFact[];
  people: DemoPerson[];
  devices: DemoDevice[];
}

export const demoUserId = "usr_dana";
export const demoMatterId = "mat_harrow_calder";
export const closedMatterId = "mat_harrow_pell";
export const foreignMatterId = "mat_westmarch";

export const allCapabilities = [
  "matter.read", "matter.manage", "workproduct.read", "evidence.upload", "evidence.download", "evidence.edit",
  "evidence.flag", "evidence.delete", "privilege.determine", "fact.edit", "count.edit", "element.edit", "gap.edit",
  "person.edit", "witness.designate", "trial-witness.designate", "testimony.approve", "timeline.edit",
  "transaction.edit", "damages.edit", "damages.approve", "production.approve", "disclosure.export", "flag.resolve",
  "suggestion.review", "firm.manage", "user.manage", "ai.query", "assistant.panel", "authority.read",
  "affidavit.review", "time.record", "time.manage", "task.edit", "deadline.edit", "composer.read", "composer.edit",
  "composer.export", "composer.approve", "composer.review", "composer.comment", "audit.read",
];

// What each desktop role may do on a matter it is on.
export const roleCapabilities: Record<string, string[]> = {
  LEAD_ATTORNEY: allCapabilities.filter((c) => c !== "firm.manage" && c !== "user.manage"),
  ADMINISTRATOR: allCapabilities,
  ATTORNEY: allCapabilities.filter(
    (c) => !["matter.manage", "firm.manage", "user.manage", "damages.approve", "production.approve", "time.manage"].includes(c),
  ),
  PARALEGAL: [
    "matter.read", "workproduct.read", "evidence.upload", "evidence.download", "evidence.edit", "evidence.flag",
    "fact.edit", "person.edit", "timeline.edit", "transaction.edit", "ai.query", "assistant.panel", "authority.read",
    "time.record", "task.edit", "deadline.edit", "composer.read", "composer.comment",
  ],
};

const firm = "Ashdown Pryce LLP";

// The lines of a PDF of several pages, one list of lines a page. The page counts agree with the
// Bates ranges stamped on the documents: one number a page.
function pages(...each: string[][]): string[] {
  return each.flatMap((lines, index) => (index === 0 ? lines : [pageBreak, ...lines]));
}

// Numbered sections after a first page, one a page, each its heading and its text.
function sectionPages(first: string[], sections: [string, string][]): string[] {
  return pages(first, ...sections.map(([heading, text], index) => [`${index + 1}. ${heading.toUpperCase()}`, ...text.split("\n")]));
}

function item(
  n: number,
  fields: Omit<DemoEvidence, "id" | "matterId" | "code" | "uploadedAt" | "batesBegin" | "batesEnd" | "significance" | "source"> &
    Partial<Pick<DemoEvidence, "uploadedAt" | "batesBegin" | "batesEnd" | "significance" | "source">>,
): DemoEvidence {
  const number = String(n).padStart(4, "0");
  return {
    id: `ev_hfs_${number}`,
    matterId: demoMatterId,
    code: `HFS-${number}`,
    uploadedAt: "2023-05-02T14:10:00Z",
    batesBegin: null,
    batesEnd: null,
    significance: null,
    source: "Client collection",
    ...fields,
  };
}

export function demoCase(): DemoCase {
  const evidence: DemoEvidence[] = [
    item(1, {
      title: "Master Supply Agreement",
      filename: "Master Supply Agreement 2022-03-14.pdf",
      evidenceType: "CONTRACT",
      custodian: "Priya Raman",
      privilege: "NON_PRIVILEGED",
      confidentiality: "CONFIDENTIAL",
      productionStatus: "PRODUCED",
      significance: "CRITICAL",
      dateCreated: "2022-03-14T00:00:00Z",
      batesBegin: "HFS000001",
      batesEnd: "HFS000024",
      description: "Signed supply agreement for conveyor roller bearings, with warranty and delivery terms.",
      content: "pdf",
      lines: sectionPages(
        [
          "MASTER SUPPLY AGREEMENT",
          "between Harrow Freight Systems, Inc. (Buyer) and Calder Brightline Components LLC (Seller)",
          "Dated 14 March 2022",
          "7.1 Seller warrants that all Goods conform to Schedule A and are free from defects",
          "in material and workmanship for 24 months from delivery.",
          "7.4 Seller shall replace nonconforming Goods within 10 business days of notice.",
          "9.2 Delivery dates are of the essence.",
        ],
        [
          ["Definitions", "Goods means the bearings described in Schedule A.\nOrder means a purchase order issued under this Agreement."],
          ["Scope", "Buyer may order Goods from time to time; each Order is governed by this Agreement."],
          ["Forecasts", "Buyer gives a rolling twelve-month forecast each quarter; forecasts are not Orders."],
          ["Orders", "Seller accepts or rejects an Order within 3 business days; silence is acceptance."],
          ["Prices", "Prices are those of Schedule B and hold for the first 12 months."],
          ["Invoicing and payment", "Seller invoices on shipment; Buyer pays within 30 days of a correct invoice."],
          ["Warranty", "The warranties of section 7.1 survive acceptance and payment.\nSeller's warranty is in addition to any implied by law."],
          ["Inspection", "Buyer may inspect Goods within 60 days of delivery and reject nonconforming Goods."],
          ["Delivery", "Seller delivers DAP to the Buyer hub named in the Order.\nDelivery dates are of the essence (section 9.2)."],
          ["Late delivery", "For each week of delay Seller credits 1 % of the Order value, up to 10 %."],
          ["Quality system", "Seller keeps an ISO 9001 quality system and records of every heat treatment."],
          ["Certificates", "Each lot ships with a certificate of conformance signed by Seller's quality manager."],
          ["Changes", "Seller makes no change to material, process or plant without Buyer's written consent."],
          ["Packaging and marking", "Goods are packed and marked as set out in Schedule A."],
          ["Confidentiality", "Each party keeps the other's confidential information for five years after termination."],
          ["Intellectual property", "Each party keeps its own intellectual property; nothing here licenses it."],
          ["Insurance", "Seller carries commercial general liability insurance of at least $5,000,000."],
          ["Indemnity", "Seller indemnifies Buyer against claims arising from nonconforming Goods."],
          ["Limitation of liability", "Neither party is liable for lost profits except under sections 7 and 18."],
          ["Term and termination", "This Agreement runs for three years and renews for one-year terms."],
          ["Governing law", "This Agreement is governed by the laws of the State of Ohio."],
          ["Disputes", "The state and federal courts in Franklin County, Ohio have exclusive jurisdiction."],
          ["Signatures", "Harrow Freight Systems, Inc.: Priya Raman, Procurement Manager\nCalder Brightline Components LLC: Gina Ortiz, Account Manager"],
        ],
      ),
    }),
    item(2, {
      title: "Schedule A - Bearing requirements",
      filename: "Schedule A Bearing Requirements.pdf",
      evidenceType: "CONTRACT",
      custodian: "Priya Raman",
      privilege: "NON_PRIVILEGED",
      confidentiality: "CONFIDENTIAL",
      productionStatus: "PRODUCED",
      significance: "IMPORTANT",
      dateCreated: "2022-03-14T00:00:00Z",
      batesBegin: "HFS000025",
      batesEnd: "HFS000031",
      description: "Requirements for the BR-7 roller bearing: through-hardened 52100 steel, 60-64 HRC.",
      content: "pdf",
      lines: sectionPages(
        ["SCHEDULE A - REQUIREMENTS", "Part BR-7 tapered roller bearing", "Material: AISI 52100, through-hardened", "Hardness: 60-64 HRC", "Rated life L10: 40,000 hours at 2.2 kN"],
        [
          ["Dimensions", "Bore 40.000 mm (+0/-0.012); outside diameter 80.000 mm; width 19.75 mm."],
          ["Material", "AISI 52100 bearing steel from an approved mill, with a certificate for each heat."],
          ["Heat treatment", "Through-hardened and tempered to 60-64 HRC; every furnace load is logged."],
          ["Inspection", "Hardness tested on 5 % of each lot; a lot with any sample below 60 HRC is rejected."],
          ["Lubrication", "Shipped with rust preventive only; Buyer lubricates on installation."],
          ["Packaging and marking", "Boxes of 24, each bearing marked with part number and lot."],
        ],
      ),
    }),
    item(3, {
      title: "Purchase order PO-44817",
      filename: "PO-44817.pdf",
      evidenceType: "CORPORATE_DOCUMENT",
      custodian: "Priya Raman",
      privilege: "NON_PRIVILEGED",
      confidentiality: "CONFIDENTIAL",
      productionStatus: "PRODUCED",
      dateCreated: "2022-06-20T00:00:00Z",
      batesBegin: "HFS000032",
      batesEnd: "HFS000033",
      description: "Order for 4,800 BR-7 bearings, delivery by 2 September 2022.",
      content: "pdf",
      lines: pages(
        ["PURCHASE ORDER PO-44817", "Qty 4,800 x BR-7 tapered roller bearing @ $212.50", "Total $1,020,000.00", "Required delivery: 2022-09-02, Dayton hub"],
        ["TERMS", "This Order is placed under the Master Supply Agreement of 14 March 2022.", "Goods must conform to Schedule A.", "Approved: Priya Raman"],
      ),
    }),
    item(4, {
      title: "Purchase order PO-45102",
      filename: "PO-45102.pdf",
      evidenceType: "CORPORATE_DOCUMENT",
      custodian: "Priya Raman",
      privilege: "NON_PRIVILEGED",
      confidentiality: "CONFIDENTIAL",
      productionStatus: "PRODUCED",
      dateCreated: "2022-08-11T00:00:00Z",
      batesBegin: "HFS000034",
      batesEnd: "HFS000035",
      description: "Follow-on order for 2,400 BR-7 bearings for the Columbus hub.",
      content: "pdf",
      lines: pages(
        ["PURCHASE ORDER PO-45102", "Qty 2,400 x BR-7 tapered roller bearing @ $212.50", "Total $510,000.00", "Required delivery: 2022-10-14, Columbus hub"],
        ["TERMS", "This Order is placed under the Master Supply Agreement of 14 March 2022.", "Goods must conform to Schedule A.", "Approved: Priya Raman"],
      ),
    }),
    item(5, {
      title: "Invoice CB-22-0911",
      filename: "Invoice CB-22-0911.pdf",
      evidenceType: "INVOICE",
      custodian: "Accounts payable",
      privilege: "NON_PRIVILEGED",
      confidentiality: "CONFIDENTIAL",
      productionStatus: "PRODUCED",
      dateCreated: "2022-09-16T00:00:00Z",
      description: "Calder's invoice for the PO-44817 shipment, lot BR-7-2209.",
      content: "pdf",
      lines: ["CALDER BRIGHTLINE COMPONENTS LLC", "Invoice CB-22-0911", "PO-44817, lot BR-7-2209, 4,800 units", "Amount due: $1,020,000.00, net 30"],
    }),
    item(6, {
      title: "Invoice CB-22-1047",
      filename: "Invoice CB-22-1047.pdf",
      evidenceType: "INVOICE",
      custodian: "Accounts payable",
      privilege: "NON_PRIVILEGED",
      confidentiality: "CONFIDENTIAL",
      productionStatus: "PRODUCED",
      dateCreated: "2022-10-28T00:00:00Z",
      description: "Calder's invoice for the PO-45102 shipment, lot BR-7-2210.",
      content: "pdf",
      lines: ["CALDER BRIGHTLINE COMPONENTS LLC", "Invoice CB-22-1047", "PO-45102, lot BR-7-2210, 2,400 units", "Amount due: $510,000.00, net 30"],
    }),
    item(7, {
      title: "Email: Raman to Ortiz, shipment overdue",
      filename: "RE Shipment PO-44817.eml",
      evidenceType: "EMAIL",
      custodian: "Priya Raman",
      privilege: "NON_PRIVILEGED",
      confidentiality: "PUBLIC",
      productionStatus: "PRODUCED",
      batesBegin: "HFS000036",
      batesEnd: "HFS000036",
      dateCreated: "2022-09-02T16:41:00Z",
      description: "Harrow asks where the PO-44817 bearings are on the contractual delivery date.",
      content: "email",
      lines: [
        "From: Priya Raman <praman@harrowfreight.example>",
        "To: Gina Ortiz <gortiz@calderbrightline.example>",
        "Subject: Shipment PO-44817",
        "",
        "Gina, today is the delivery date under PO-44817 and nothing has arrived at Dayton.",
        "Line 3 retrofit is scheduled for the 12th. Please confirm a ship date today.",
      ],
    }),
    item(8, {
      title: "Email: Ortiz to Raman, lot moved a week",
      filename: "RE RE Shipment PO-44817.eml",
      evidenceType: "EMAIL",
      custodian: "Priya Raman",
      privilege: "NON_PRIVILEGED",
      confidentiality: "PUBLIC",
      productionStatus: "PRODUCED",
      batesBegin: "HFS000037",
      batesEnd: "HFS000037",
      dateCreated: "2022-09-02T18:05:00Z",
      description: "Calder says lot BR-7-2209 was re-run through heat treatment and ships the following week.",
      content: "email",
      lines: [
        "From: Gina Ortiz <gortiz@calderbrightline.example>",
        "To: Priya Raman <praman@harrowfreight.example>",
        "Subject: RE: Shipment PO-44817",
        "",
        "Priya, apologies. The lot had to go back through the furnace after a hardness check.",
        "It ships on the 9th. Quality says it is within tolerance now.",
      ],
    }),
    item(9, {
      title: "Email: Keefe to Bell, bearing failures on line 3",
      filename: "Line 3 bearing failures.eml",
      evidenceType: "EMAIL",
      custodian: "Tom Keefe",
      privilege: "NON_PRIVILEGED",
      confidentiality: "PUBLIC",
      productionStatus: "PRODUCED",
      significance: "CRITICAL",
      batesBegin: "HFS000038",
      batesEnd: "HFS000038",
      dateCreated: "2022-11-08T07:12:00Z",
      description: "Maintenance lead reports 38 seized BR-7 bearings within six weeks of installation.",
      content: "email",
      lines: [
        "From: Tom Keefe <tkeefe@harrowfreight.example>",
        "To: Marcus Bell <mbell@harrowfreight.example>",
        "Subject: Line 3 bearing failures",
        "",
        "Marcus, we pulled 38 seized BR-7s off line 3 overnight. All from lot 2209.",
        "Races show spalling after six weeks. Line 3 is down until we swap them out.",
      ],
    }),
    item(10, {
      title: "Photograph: seized bearing, line 3",
      filename: "IMG_4471.png",
      evidenceType: "PHOTOGRAPH",
      custodian: "Tom Keefe",
      privilege: "NON_PRIVILEGED",
      confidentiality: "PUBLIC",
      productionStatus: "PRODUCED",
      dateCreated: "2022-11-08T06:30:00Z",
      description: "Seized BR-7 bearing removed from roller 112 on line 3.",
      content: "png",
      lines: ["seized bearing"],
    }),
    item(11, {
      title: "Photograph: spalling on inner race",
      filename: "IMG_4476.png",
      evidenceType: "PHOTOGRAPH",
      custodian: "Tom Keefe",
      privilege: "NON_PRIVILEGED",
      confidentiality: "PUBLIC",
      productionStatus: "PRODUCED",
      dateCreated: "2022-11-08T06:34:00Z",
      description: "Close-up of spalling on the inner race of a lot BR-7-2209 bearing.",
      content: "png",
      lines: ["inner race"],
    }),
    item(12, {
      title: "Maintenance log, November 2022",
      filename: "Dayton maintenance log 2022-11.csv",
      evidenceType: "SPREADSHEET",
      custodian: "Tom Keefe",
      privilege: "NON_PRIVILEGED",
      confidentiality: "CONFIDENTIAL",
      productionStatus: "REVIEWED",
      dateCreated: "2022-11-30T00:00:00Z",
      description: "Work orders for bearing replacements on lines 2 and 3.",
      content: "csv",
      lines: ["date,line,roller,part,lot,action", "2022-11-07,3,112,BR-7,2209,replaced (seized)", "2022-11-07,3,113,BR-7,2209,replaced (seized)", "2022-11-14,2,041,BR-7,2210,replaced (noise)", "2022-11-21,3,120,BR-7,2209,replaced (seized)"],
    }),
    item(13, {
      title: "Email: Bell to Shore, notice of warranty breach",
      filename: "Notice of breach of warranty.eml",
      evidenceType: "EMAIL",
      custodian: "Marcus Bell",
      privilege: "NON_PRIVILEGED",
      confidentiality: "PUBLIC",
      productionStatus: "PRODUCED",
      significance: "IMPORTANT",
      batesBegin: "HFS000039",
      batesEnd: "HFS000039",
      dateCreated: "2022-11-15T13:00:00Z",
      description: "Written notice under section 7.4 demanding replacement of lots 2209 and 2210.",
      content: "email",
      lines: [
        "From: Marcus Bell <mbell@harrowfreight.example>",
        "To: Evelyn Shore <eshore@calderbrightline.example>",
        "Subject: Notice under section 7.4 of the Master Supply Agreement",
        "",
        "Evelyn, this is formal notice that lots BR-7-2209 and BR-7-2210 are nonconforming.",
        "We require replacement within 10 business days as section 7.4 provides.",
      ],
    }),
    item(14, {
      title: "Letter: Calder denies warranty claim",
      filename: "Calder letter 2022-12-02.pdf",
      evidenceType: "CORRESPONDENCE",
      custodian: "Marcus Bell",
      privilege: "NON_PRIVILEGED",
      confidentiality: "PUBLIC",
      productionStatus: "PRODUCED",
      significance: "IMPORTANT",
      batesBegin: "HFS000040",
      batesEnd: "HFS000041",
      dateCreated: "2022-12-02T00:00:00Z",
      description: "Calder blames improper lubrication at the Dayton hub and refuses replacement.",
      content: "pdf",
      lines: pages(
        ["CALDER BRIGHTLINE COMPONENTS LLC", "2 December 2022", "Re: Your notice of 15 November 2022", "Our review indicates the failures result from improper lubrication", "and installation practices. Calder declines the warranty claim."],
        ["Calder reserves all of its rights under the Master Supply Agreement.", "Evelyn Shore, Chief Executive Officer", "cc: Gina Ortiz, Account Manager"],
      ),
    }),
    item(15, {
      title: "Calder QA report, lot BR-7-2209",
      filename: "QA-2209 hardness report.pdf",
      evidenceType: "CORPORATE_DOCUMENT",
      custodian: "Victor Lanz",
      privilege: "NON_PRIVILEGED",
      confidentiality: "HIGHLY_CONFIDENTIAL",
      productionStatus: "REVIEWED",
      significance: "CRITICAL",
      dateCreated: "2022-08-30T00:00:00Z",
      batesBegin: "CB000112",
      batesEnd: "CB000119",
      source: "Produced by Calder Brightline",
      description: "Hardness tests of lot 2209 before and after the second heat treatment; 11 % of samples below 60 HRC.",
      content: "pdf",
      lines: pages(
        ["QUALITY REPORT QA-2209", "Lot BR-7-2209, sample 200 pcs", "First pass: 31 % below 60 HRC", "Second pass (re-tempered): 11 % below 60 HRC", "Furnace log of the second temper signed: D.M.", "Disposition: release with deviation (V. Lanz)"],
        ...[1, 2, 3, 4, 5, 6].map((sheet) => [`HARDNESS READINGS, SHEET ${sheet} OF 6`, `Samples ${(sheet - 1) * 34 + 1} to ${Math.min(sheet * 34, 200)}, Rockwell C`, "Readings attached as recorded by the lab"]),
        ["SIGN-OFF", "Prepared: QA laboratory, Calder Brightline", "Released with deviation: Victor Lanz"],
      ),
    }),
    item(16, {
      title: "Text messages: Keefe and Cho, line 3 downtime",
      filename: "Keefe-Cho messages.txt",
      evidenceType: "TEXT_MESSAGE",
      custodian: "Tom Keefe",
      privilege: "NON_PRIVILEGED",
      confidentiality: "PUBLIC",
      productionStatus: "REVIEWED",
      dateCreated: "2022-11-08T05:58:00Z",
      description: "Dispatch told to reroute Dayton volume to Columbus while line 3 is down.",
      content: "text",
      lines: ["05:58 Tom Keefe: line 3 is down, bearings again", "06:02 Raymond Cho: how long?", "06:03 Tom Keefe: two days at least", "06:05 Raymond Cho: rerouting the 0700 and 0900 trailers to Columbus"],
    }),
    item(17, {
      title: "Voss Materials Lab metallurgical report",
      filename: "Voss Lab report VML-23-118.pdf",
      evidenceType: "CORPORATE_DOCUMENT",
      custodian: "Dr. Helen Voss",
      author: "Dr. Helen Voss, Voss Materials Lab",
      recipients: "Dana Okafor, Ashdown Pryce LLP",
      privilege: "ATTORNEY_WORK_PRODUCT",
      confidentiality: "CONFIDENTIAL",
      productionStatus: "WITHHELD",
      significance: "CRITICAL",
      dateCreated: "2023-02-17T00:00:00Z",
      source: "Retained expert",
      description: "Failure analysis of twelve seized bearings: soft inner races, no lubrication starvation.",
      content: "pdf",
      lines: ["VOSS MATERIALS LAB - REPORT VML-23-118", "Prepared at the request of counsel", "Findings: inner race hardness 54-57 HRC on 9 of 12 samples", "Lubricant film present; no evidence of starvation", "Root cause: incomplete through-hardening"],
    }),
    item(18, {
      title: "Throughput loss calculation",
      filename: "Dayton throughput loss.csv",
      evidenceType: "SPREADSHEET",
      custodian: "Marcus Bell",
      privilege: "NON_PRIVILEGED",
      confidentiality: "CONFIDENTIAL",
      productionStatus: "REVIEWED",
      dateCreated: "2023-01-20T00:00:00Z",
      description: "Parcels rerouted or delayed during line 3 downtime, and the cost per parcel.",
      content: "csv",
      lines: ["week,line,hours down,parcels delayed,cost per parcel,cost", "2022-W45,3,52,61200,1.85,113220.00", "2022-W46,3,18,20400,1.85,37740.00", "2022-W47,2,9,8100,1.85,14985.00"],
    }),
    item(19, {
      title: "Invoices for replacement bearings (Norvale Industrial)",
      filename: "Norvale invoices.pdf",
      evidenceType: "INVOICE",
      custodian: "Accounts payable",
      privilege: "NON_PRIVILEGED",
      confidentiality: "CONFIDENTIAL",
      productionStatus: "PRODUCED",
      dateCreated: "2022-12-09T00:00:00Z",
      description: "Emergency purchase of 7,200 substitute bearings at a premium.",
      content: "pdf",
      lines: ["NORVALE INDUSTRIAL SUPPLY", "Invoice NV-88213: 7,200 x NTB-3307 @ $248.00", "Expedite fee $36,000.00", "Total $1,821,600.00"],
    }),
    item(20, {
      title: "Bank statement: payments to Calder",
      filename: "Operating account 2022-10.pdf",
      evidenceType: "BANK_STATEMENT",
      custodian: "Accounts payable",
      privilege: "NON_PRIVILEGED",
      confidentiality: "HIGHLY_CONFIDENTIAL",
      productionStatus: "COLLECTED",
      dateCreated: "2022-10-31T00:00:00Z",
      description: "Shows the wire of $1,020,000.00 to Calder on 14 October 2022.",
      content: "pdf",
      lines: ["OPERATING ACCOUNT STATEMENT, OCTOBER 2022", "2022-10-14 WIRE OUT CALDER BRIGHTLINE COMPONENTS 1,020,000.00"],
    }),
    item(21, {
      title: "Notes of the 21 November call with Calder",
      filename: "Call notes 2022-11-21.txt",
      evidenceType: "NOTE",
      custodian: "Priya Raman",
      privilege: "NON_PRIVILEGED",
      confidentiality: "CONFIDENTIAL",
      productionStatus: "REVIEWED",
      dateCreated: "2022-11-21T15:00:00Z",
      description: "Ortiz says on the call that 'some of 2209 was released on a deviation'.",
      content: "text",
      lines: ["Call with Calder, 21 Nov 2022, 10:00 ET", "Present: P. Raman, M. Bell (Harrow); G. Ortiz, V. Lanz (Calder)", "GO: some of 2209 was released on a deviation, will check which serials", "VL: disputes that hardness explains the failures; asks for lubrication records"],
    }),
    item(22, {
      title: "Email: Lanz to Shore, heat-treatment deviation",
      filename: "Deviation BR-7-2209.eml",
      evidenceType: "EMAIL",
      custodian: "Victor Lanz",
      privilege: "NON_PRIVILEGED",
      confidentiality: "HIGHLY_CONFIDENTIAL",
      productionStatus: "REVIEWED",
      significance: "CRITICAL",
      dateCreated: "2022-08-31T21:47:00Z",
      batesBegin: "CB000204",
      batesEnd: "CB000204",
      source: "Produced by Calder Brightline",
      description: "Calder's quality manager recommends releasing lot 2209 despite soft samples to meet the Harrow date.",
      content: "email",
      lines: [
        "From: Victor Lanz <vlanz@calderbrightline.example>",
        "To: Evelyn Shore <eshore@calderbrightline.example>",
        "Subject: Deviation BR-7-2209",
        "",
        "Evelyn, after the second temper 11% of samples are still under 60 HRC.",
        "If we hold the lot we miss Harrow again. I recommend release on deviation.",
      ],
    }),
    item(23, {
      title: "Email: Raman to counsel, chronology of events",
      filename: "Chronology for counsel.eml",
      evidenceType: "EMAIL",
      custodian: "Priya Raman",
      author: "Priya Raman, Harrow Freight Systems",
      recipients: "Dana Okafor, Ashdown Pryce LLP",
      privilege: "ATTORNEY_CLIENT",
      confidentiality: "CONFIDENTIAL",
      productionStatus: "LOGGED",
      dateCreated: "2023-01-09T10:20:00Z",
      description: "Client's chronology prepared at counsel's request.",
      content: "email",
      lines: [
        "From: Priya Raman <praman@harrowfreight.example>",
        "To: Dana Okafor <dokafor@ashdownpryce.example>",
        "Subject: Chronology as requested",
        "",
        "Dana, attached is the chronology you asked for, from the PO through the denial letter.",
      ],
    }),
    item(24, {
      title: "Complaint",
      filename: "Complaint 2023-04-10.pdf",
      evidenceType: "PLEADING",
      custodian: null,
      privilege: "NON_PRIVILEGED",
      confidentiality: "PUBLIC",
      productionStatus: "PRODUCED",
      dateCreated: "2023-04-10T00:00:00Z",
      source: "Court filing",
      description: "Complaint for breach of contract and breach of express and implied warranties.",
      content: "pdf",
      lines: ["UNITED STATES DISTRICT COURT, SOUTHERN DISTRICT OF OHIO", "HARROW FREIGHT SYSTEMS, INC., Plaintiff, v. CALDER BRIGHTLINE COMPONENTS LLC, Defendant", "Case No. 2:23-cv-01482", "COMPLAINT", "Count I - Breach of contract", "Count II - Breach of express warranty", "Count III - Breach of the implied warranty of merchantability"],
    }),
    item(25, {
      title: "Answer and affirmative defenses",
      filename: "Answer 2023-05-22.pdf",
      evidenceType: "PLEADING",
      custodian: null,
      privilege: "NON_PRIVILEGED",
      confidentiality: "PUBLIC",
      productionStatus: "PRODUCED",
      dateCreated: "2023-05-22T00:00:00Z",
      source: "Court filing",
      description: "Calder denies the defects and pleads misuse, failure to mitigate and the warranty's remedy limit.",
      content: "pdf",
      lines: ["ANSWER AND AFFIRMATIVE DEFENSES", "First defense: improper installation and lubrication", "Second defense: failure to mitigate", "Third defense: exclusive remedy of replacement under section 7.4"],
    }),
    item(26, {
      title: "Freightline dispatch records",
      filename: "Freightline dispatch 2022-11.csv",
      evidenceType: "TRANSACTION_RECORD",
      custodian: "Raymond Cho",
      privilege: "NON_PRIVILEGED",
      confidentiality: "CONFIDENTIAL",
      productionStatus: "COLLECTED",
      dateCreated: "2022-11-30T00:00:00Z",
      source: "Subpoena to Freightline Logistics",
      description: "Trailers rerouted from Dayton to Columbus during the outage.",
      content: "csv",
      lines: ["date,trailer,from,to,reason", "2022-11-08,FL-2207,Dayton,Columbus,hub outage", "2022-11-08,FL-2211,Dayton,Columbus,hub outage", "2022-11-09,FL-2230,Dayton,Columbus,hub outage"],
    }),
    item(27, {
      title: "Certificate of conformance, lot BR-7-2209",
      filename: "CoC BR-7-2209.pdf",
      evidenceType: "CORPORATE_DOCUMENT",
      custodian: "Priya Raman",
      privilege: "NON_PRIVILEGED",
      confidentiality: "PUBLIC",
      productionStatus: "PRODUCED",
      significance: "IMPORTANT",
      dateCreated: "2022-09-09T00:00:00Z",
      description: "Calder certifies the lot conforms to Schedule A, without mentioning the deviation.",
      content: "pdf",
      lines: ["CERTIFICATE OF CONFORMANCE", "Lot BR-7-2209, 4,800 units", "The goods conform in all respects to the purchase order and Schedule A.", "Signed: V. Lanz, Quality Manager"],
    }),
    item(28, {
      title: "Email: Ortiz to Raman, defects acknowledged",
      filename: "RE Line 3.eml",
      evidenceType: "EMAIL",
      custodian: "Priya Raman",
      privilege: "NON_PRIVILEGED",
      confidentiality: "PUBLIC",
      productionStatus: "PRODUCED",
      significance: "IMPORTANT",
      dateCreated: "2022-11-18T17:22:00Z",
      description: "Calder's account manager writes that 'we know 2209 was marginal'.",
      content: "email",
      lines: [
        "From: Gina Ortiz <gortiz@calderbrightline.example>",
        "To: Priya Raman <praman@harrowfreight.example>",
        "Subject: RE: Line 3",
        "",
        "Priya, off the record, we know 2209 was marginal. I'm pushing for replacements.",
      ],
    }),
    item(29, {
      title: "Slack export: Dayton operations channel",
      filename: "slack-dayton-ops-2022-11.txt",
      evidenceType: "SLACK",
      custodian: "Marcus Bell",
      privilege: "NON_PRIVILEGED",
      confidentiality: "CONFIDENTIAL",
      productionStatus: "COLLECTED",
      dateCreated: "2022-11-30T00:00:00Z",
      description: "Operations chatter about the outage and the lubrication schedule.",
      content: "text",
      lines: ["#dayton-ops", "2022-11-08 07:40 mbell: line 3 down, Tom is pulling bearings", "2022-11-08 07:44 tkeefe: lube schedule was followed, logs attached", "2022-11-09 16:10 mbell: Norvale can ship substitutes Friday at a premium"],
    }),
    item(30, {
      title: "Warranty reserve entries",
      filename: "Calder warranty reserve.csv",
      evidenceType: "ACCOUNTING_RECORD",
      custodian: "Evelyn Shore",
      privilege: "NON_PRIVILEGED",
      confidentiality: "HIGHLY_CONFIDENTIAL",
      productionStatus: "REVIEWED",
      dateCreated: "2022-12-31T00:00:00Z",
      source: "Produced by Calder Brightline",
      description: "Calder booked a warranty reserve for lot 2209 in December 2022.",
      content: "csv",
      lines: ["period,account,memo,amount", "2022-12,2410 warranty reserve,BR-7-2209 Harrow exposure,450000.00"],
    }),
    item(31, {
      title: "Screenshot: Calder supplier portal lead times",
      filename: "portal lead times.png",
      evidenceType: "SCREENSHOT",
      custodian: "Priya Raman",
      privilege: "NON_PRIVILEGED",
      confidentiality: "PUBLIC",
      productionStatus: "COLLECTED",
      dateCreated: "2022-08-29T12:00:00Z",
      description: "Portal showed a 4-week lead time for BR-7 when PO-44817 was placed.",
      content: "png",
      lines: ["portal"],
    }),
    item(32, {
      title: "Settlement analysis memorandum",
      filename: "Settlement analysis.pdf",
      evidenceType: "NOTE",
      custodian: null,
      privilege: "ATTORNEY_WORK_PRODUCT",
      confidentiality: "AEO",
      productionStatus: "WITHHELD",
      dateCreated: "2023-06-01T00:00:00Z",
      description: "Kept from the demo user by an ethical screen.",
      screened: true,
      content: "pdf",
      lines: ["SETTLEMENT ANALYSIS - SCREENED"],
    }),
    item(33, {
      title: "Deposition of Evelyn Shore, excerpts",
      filename: "Shore deposition excerpts.pdf",
      evidenceType: "TRANSCRIPT",
      custodian: null,
      privilege: "NON_PRIVILEGED",
      confidentiality: "CONFIDENTIAL",
      productionStatus: "REVIEWED",
      dateCreated: "2023-09-12T00:00:00Z",
      source: "Court reporter",
      description: "Four pages of the Calder sales director's deposition on the lot 2209 hardness results.",
      content: "pdf",
      lines: [
        "DEPOSITION OF EVELYN SHORE - PAGE 1",
        "Q. When did Calder first learn of the hardness results for lot 2209?",
        "A. I believe the QA report came to me in October 2022.",
        pageBreak,
        "DEPOSITION OF EVELYN SHORE - PAGE 2",
        "Q. Did you tell Harrow about the report before shipping?",
        "A. No. We considered the lot within tolerance.",
        pageBreak,
        "DEPOSITION OF EVELYN SHORE - PAGE 3",
        "Q. Who decided the lot was within tolerance?",
        "A. Gina Ortiz signed off on it.",
        pageBreak,
        "DEPOSITION OF EVELYN SHORE - PAGE 4",
        "Q. Did anyone call the lot marginal?",
        "A. I do not recall that word being used.",
      ],
    }),
    item(34, {
      title: "Draft cure notice (Word)",
      filename: "Cure notice draft.docx",
      evidenceType: "CORRESPONDENCE",
      custodian: "Marcus Bell",
      privilege: "NON_PRIVILEGED",
      confidentiality: "CONFIDENTIAL",
      productionStatus: "COLLECTED",
      dateCreated: "2022-11-14T00:00:00Z",
      description: "Bell's draft of the 15 November notice of nonconformity.",
      content: "docx",
      lines: ["Notice of nonconformity", "Lots 2209 and 2214 of BR-7 bearings do not conform to Schedule A.", "Replace them within ten business days under section 7.4."],
    }),
    item(35, {
      title: "Voicemail from Gina Ortiz",
      filename: "Ortiz voicemail 2022-11-21.wav",
      evidenceType: "AUDIO",
      custodian: "Priya Raman",
      privilege: "NON_PRIVILEGED",
      confidentiality: "CONFIDENTIAL",
      productionStatus: "COLLECTED",
      dateCreated: "2022-11-21T16:05:00Z",
      description: "Short voicemail left after the 21 November call.",
      content: "wav",
      lines: [],
    }),
    item(36, {
      title: "Line 3 inspection clip",
      filename: "Line 3 inspection.mp4",
      evidenceType: "VIDEO",
      custodian: "Tom Keefe",
      privilege: "NON_PRIVILEGED",
      confidentiality: "CONFIDENTIAL",
      productionStatus: "COLLECTED",
      dateCreated: "2022-11-08T09:30:00Z",
      description: "Phone clip of the seized bearings on line 3.",
      content: "mp4",
      lines: [],
    }),
    item(37, {
      title: "Maintenance log, line 3 (firm drive)",
      filename: "Line 3 maintenance log.txt",
      evidenceType: "NOTE",
      custodian: "Tom Keefe",
      privilege: "NON_PRIVILEGED",
      confidentiality: "CONFIDENTIAL",
      productionStatus: "COLLECTED",
      dateCreated: "2022-11-07T00:00:00Z",
      description: "The plant's own copy of the line 3 log, kept in the case folder on the firm's drive.",
      content: "text",
      lines: ["2022-10-01 line 3 bearings greased per schedule", "2022-11-07 line 3 bearing seized, replaced"],
      firmDrivePath: "Evidence/Line 3 maintenance log.txt",
    }),
    item(38, {
      title: "Norvale quote (firm drive)",
      filename: "Norvale quote.pdf",
      evidenceType: "CORRESPONDENCE",
      custodian: "Marcus Bell",
      privilege: "NON_PRIVILEGED",
      confidentiality: "CONFIDENTIAL",
      productionStatus: "COLLECTED",
      dateCreated: "2022-11-09T00:00:00Z",
      description: "Norvale's quote for substitute bearings, kept on the firm's drive.",
      content: "pdf",
      lines: ["NORVALE BEARINGS - QUOTE Q-8812", "240 BR-7 substitute bearings, expedited"],
      firmDrivePath: "Evidence/Quotes/Norvale quote.pdf",
    }),
    {
      id: "ev_hp_0001",
      matterId: closedMatterId,
      code: "HP-0001",
      title: "Settlement agreement and release",
      filename: "Settlement agreement.pdf",
      evidenceType: "AGREEMENT",
      custodian: "Marcus Bell",
      privilege: "NON_PRIVILEGED",
      confidentiality: "CONFIDENTIAL",
      productionStatus: "PRODUCED",
      significance: "CRITICAL",
      dateCreated: "2020-11-03T00:00:00Z",
      uploadedAt: "2020-11-04T09:00:00Z",
      batesBegin: null,
      batesEnd: null,
      description: "Pell Conveyor pays $185,000 and both sides release all claims.",
      source: "Client collection",
      content: "pdf",
      lines: ["SETTLEMENT AGREEMENT AND MUTUAL RELEASE", "Harrow Freight Systems, Inc. and Pell Conveyor Works", "Payment: $185,000.00 within 30 days"],
    },
  ];

  const facts: DemoFact[] = [
    ["The parties signed the Master Supply Agreement on 14 March 2022.", "2022-03-14", "ADMITTED", ["HFS-0001"]],
    ["Section 7.1 warrants the bearings free from defects for 24 months from delivery.", "2022-03-14", "ADMITTED", ["HFS-0001"]],
    ["Schedule A requires BR-7 bearings hardened to 60-64 HRC.", "2022-03-14", "ADMITTED", ["HFS-0002"]],
    ["Harrow ordered 4,800 BR-7 bearings for delivery by 2 September 2022.", "2022-06-20", "ADMITTED", ["HFS-0003"]],
    ["Lot BR-7-2209 failed Calder's own hardness test and was re-tempered.", "2022-08-30", "CORROBORATED", ["HFS-0015", "HFS-0008"]],
    ["Calder's quality manager recommended releasing lot 2209 on a deviation to meet Harrow's date.", "2022-08-31", "CORROBORATED", ["HFS-0022"]],
    ["Calder certified lot 2209 as conforming without disclosing the deviation.", "2022-09-09", "ALLEGED", ["HFS-0027"]],
    ["The PO-44817 bearings arrived a week after the contractual delivery date.", "2022-09-09", "DISPUTED", ["HFS-0007", "HFS-0008"]],
    ["38 BR-7 bearings from lot 2209 seized on line 3 within six weeks of installation.", "2022-11-08", "CORROBORATED", ["HFS-0009", "HFS-0010", "HFS-0012"]],
    ["Harrow followed the lubrication schedule on line 3.", "2022-11-08", "DISPUTED", ["HFS-0029"]],
    ["Harrow gave written notice of nonconformity under section 7.4 on 15 November 2022.", "2022-11-15", "ADMITTED", ["HFS-0013"]],
    ["Calder's account manager acknowledged that lot 2209 was marginal.", "2022-11-18", "ALLEGED", ["HFS-0028", "HFS-0021"]],
    ["Calder refused to replace the bearings, blaming lubrication.", "2022-12-02", "ADMITTED", ["HFS-0014"]],
    ["Harrow paid $1,821,600.00 for substitute bearings from Norvale Industrial.", "2022-12-09", "CORROBORATED", ["HFS-0019"]],
    ["Line 3 downtime delayed 89,700 parcels over three weeks.", "2022-11-25", "UNRESOLVED", ["HFS-0018", "HFS-0026"]],
    ["Harrow paid Lindqvist Wälzlager €18,450.50 to test samples of lot 2209 in Germany.", "2022-12-16", "ALLEGED", ["HFS-0016"]],
  ].map(([text, date, status, codes], i) => ({
    id: `fact_hfs_${String(i + 1).padStart(3, "0")}`,
    matterId: demoMatterId,
    code: `F-${String(i + 1).padStart(3, "0")}`,
    text: text as string,
    date: date as string,
    status: status as string,
    evidenceCodes: codes as string[],
  }));

  const people: DemoPerson[] = (
    [
      ["Marcus Bell", "Vice President, Operations", "Harrow Freight Systems, Inc.", "CLIENT", "mbell@harrowfreight.example"],
      ["Priya Raman", "Procurement Manager", "Harrow Freight Systems, Inc.", "CLIENT", "praman@harrowfreight.example"],
      ["Tom Keefe", "Maintenance Lead, Dayton hub", "Harrow Freight Systems, Inc.", "CLIENT", "tkeefe@harrowfreight.example"],
      ["Evelyn Shore", "Chief Executive Officer", "Calder Brightline Components LLC", "OPPOSING", "eshore@calderbrightline.example"],
      ["Victor Lanz", "Quality Manager", "Calder Brightline Components LLC", "OPPOSING", "vlanz@calderbrightline.example"],
      ["Gina Ortiz", "Account Manager", "Calder Brightline Components LLC", "OPPOSING", "gortiz@calderbrightline.example"],
      ["Dr. Helen Voss", "Principal Metallurgist", "Voss Materials Lab", "THIRD_PARTY", null],
      ["Raymond Cho", "Dispatcher", "Freightline Logistics", "THIRD_PARTY", null],
    ] as const
  ).map(([fullName, title, organization, side, email], i) => ({
    id: `per_hfs_${String(i + 1).padStart(2, "0")}`,
    matterId: demoMatterId,
    fullName,
    title,
    organization,
    side,
    email,
  }));

  return {
    users: [
      { id: demoUserId, email: "dokafor@ashdownpryce.example", name: "Dana Okafor", mfaEnabled: true },
      { id: "usr_lee", email: "jlee@ashdownpryce.example", name: "Jordan Lee", mfaEnabled: false },
      { id: "usr_sam", email: "swhitfield@ashdownpryce.example", name: "Sam Whitfield", mfaEnabled: true },
      { id: "usr_alicia", email: "amoreno@ashdownpryce.example", name: "Alicia Moreno", mfaEnabled: true },
      // The firm's retained expert: a person of the firm whose role isn't one the desktop gives.
      { id: "usr_voss", email: "hvoss@vossengineering.example", name: "Helena Voss", mfaEnabled: false },
      // Someone with an account but in no firm.
      { id: "usr_robin", email: "robin.hale@example.com", name: "Robin Hale", mfaEnabled: false },
    ],
    firms: [
      { id: "firm_ashdown", name: firm, role: "MEMBER", canOpenCases: true, practiceAreas: ["LITIGATION", "COMMERCIAL_CONTRACTS", "EMPLOYMENT"] },
      // Alicia Moreno also runs a second firm with no cases yet, so she has two firms to open cases in.
      { id: "firm_pryce_family", name: "Pryce Holloway Family Law", role: "OWNER", canOpenCases: true, practiceAreas: [] },
    ],
    matters: [
      {
        id: demoMatterId,
        firmId: "firm_ashdown",
        name: "Harrow v. Calder Brightline",
        caption: "Harrow Freight Systems, Inc. v. Calder Brightline Components LLC",
        court: "United States District Court for the Southern District of Ohio",
        caseNumber: "2:23-cv-01482",
        practiceArea: "LITIGATION",
        closedAt: null,
        description: "Supply dispute over BR-7 roller bearings that seized at the Dayton hub; claims for breach of contract and warranty.",
        filedAt: "2023-04-10T00:00:00Z",
        judge: "Hon. Miriam Castellanos",
        division: "Eastern Division",
        magistrate: "Hon. Peter Aldana",
        counsel: [
          { name: "Dana Okafor", firm, role: "Lead counsel", party: "Plaintiff" },
          { name: "Jordan Lee", firm, role: "Associate", party: "Plaintiff" },
          { name: "Rachel Imrie", firm: "Stroud Kellerman LLP", role: "Lead counsel", party: "Defendant" },
        ],
        evidencePrefix: "HFS",
        clientId: "cli_harrow_freight",
        members: { [demoUserId]: "LEAD_ATTORNEY", usr_lee: "ATTORNEY", usr_sam: "PARALEGAL", usr_alicia: "ADMINISTRATOR" },
      },
      {
        id: closedMatterId,
        firmId: "firm_ashdown",
        name: "Harrow v. Pell Conveyor",
        caption: "Harrow Freight Systems, Inc. v. Pell Conveyor Works",
        court: "Court of Common Pleas, Montgomery County, Ohio",
        caseNumber: "2019-CV-03311",
        practiceArea: "COMMERCIAL_CONTRACTS",
        closedAt: "2020-12-15T17:00:00Z",
        description: "Settled dispute over a late conveyor installation.",
        filedAt: "2019-06-03T00:00:00Z",
        judge: "Hon. Alan Brucker",
        evidencePrefix: "HP",
        clientId: "cli_harrow_freight",
        members: { [demoUserId]: "ATTORNEY" },
      },
      {
        id: foreignMatterId,
        firmId: "firm_ashdown",
        name: "Westmarch v. Ostrander",
        caption: "Westmarch Holdings LLC v. Ostrander",
        court: null,
        caseNumber: null,
        practiceArea: "EMPLOYMENT",
        closedAt: null,
        description: "A matter the demo user is not on.",
        filedAt: null,
        judge: null,
        evidencePrefix: "WO",
        clientId: "cli_westmarch",
        members: { usr_lee: "LEAD_ATTORNEY" },
      },
    ],
    evidence,
    facts,
    people,
    devices: [
      {
        id: "dev_dana_mac",
        userId: demoUserId,
        deviceName: "Dana's MacBook Pro",
        platform: "mac",
        createdAt: "2024-01-08T09:12:44Z",
        lastUsedAt: "2024-06-02T18:40:03Z",
        ip: "192.0.2.44",
      },
      {
        id: "dev_dana_phone",
        userId: demoUserId,
        deviceName: "Dana's iPhone",
        platform: "ios",
        createdAt: "2024-02-19T07:55:10Z",
        lastUsedAt: "2024-06-03T06:31:27Z",
        ip: null,
      },
    ],
  };
}
