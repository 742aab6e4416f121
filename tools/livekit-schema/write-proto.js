// Writes one proto2 file per generated JavaScript module of the SDK package, so that
// protoc can give us C++ message classes without a copy of the schema in our tree.
// Usage: node write-proto.js <package proto dir> <output dir>
"use strict";
const fs = require("fs");
const path = require("path");
const { loadSchema } = require("./schema-walk");

const SCALAR = {
  1: "double", 2: "float", 3: "int64", 4: "uint64", 5: "int32", 6: "fixed64", 7: "fixed32",
  8: "bool", 9: "string", 12: "bytes", 13: "uint32", 15: "sfixed32", 16: "sfixed64",
  17: "sint32", 18: "sint64",
};

function scalarName(t) {
  const n = SCALAR[t];
  if (!n) throw new Error(`unknown scalar type ${t}`);
  return n;
}

function fieldType(kind, T) {
  if (kind === "scalar") return scalarName(T);
  return "." + T.typeName;
}

function fieldLine(f) {
  let type;
  if (f.kind === "map") {
    type = `map<${scalarName(f.K)}, ${fieldType(f.V.kind, f.V.T)}>`;
  } else {
    type = fieldType(f.kind, f.T);
  }
  let label = "";
  if (f.kind !== "map" && !f.oneof) {
    label = f.repeated ? "repeated " : f.req ? "required " : "optional ";
  }
  const opts = f.packed && f.repeated ? " [packed = true]" : "";
  return `${label}${type} ${f.name} = ${f.no}${opts};`;
}

function emitEnum(e, indent, out) {
  out.push(`${indent}enum ${e.typeName.split(".").pop()} {`);
  for (const v of e.values) out.push(`${indent}  ${v.name} = ${v.no};`);
  out.push(`${indent}}`);
}

// Nested types carry their parent's name as a prefix ("pkg.Outer.Inner").
function emitMessage(m, children, indent, out) {
  out.push(`${indent}message ${m.typeName.split(".").pop()} {`);
  for (const c of children.get(m.typeName) || []) {
    if (c.fields) emitMessage(c, children, indent + "  ", out);
    else emitEnum(c, indent + "  ", out);
  }
  const doneOneofs = new Set();
  for (const f of m.fields.list()) {
    if (f.oneof) {
      if (doneOneofs.has(f.oneof.name)) continue;
      doneOneofs.add(f.oneof.name);
      out.push(`${indent}  oneof ${f.oneof.name} {`);
      for (const g of f.oneof.fields) out.push(`${indent}    ${fieldLine(g)}`);
      out.push(`${indent}  }`);
    } else {
      out.push(`${indent}  ${fieldLine(f)}`);
    }
  }
  out.push(`${indent}}`);
}

function referencedTypes(m) {
  const refs = [];
  for (const f of m.fields.list()) {
    if (f.kind === "message" || f.kind === "enum") refs.push(f.T.typeName);
    if (f.kind === "map" && f.V.kind !== "scalar") refs.push(f.V.T.typeName);
  }
  return refs;
}

function main() {
  const [protoDir, outDir] = process.argv.slice(2);
  if (!protoDir || !outDir) throw new Error("usage: write-proto.js <proto dir> <out dir>");
  const schema = loadSchema(protoDir);
  const fileOf = new Map();
  for (const s of schema) for (const t of [...s.messages, ...s.enums]) fileOf.set(t.typeName, s.file);

  fs.mkdirSync(outDir, { recursive: true });
  for (const s of schema) {
    const known = new Set([...s.messages, ...s.enums].map((t) => t.typeName));
    const children = new Map();
    const top = [];
    for (const t of [...s.enums, ...s.messages]) {
      const parent = t.typeName.slice(0, t.typeName.lastIndexOf("."));
      if (known.has(parent)) {
        if (!children.has(parent)) children.set(parent, []);
        children.get(parent).push(t);
      } else {
        top.push(t);
      }
    }
    const imports = new Set();
    for (const m of s.messages) {
      for (const r of referencedTypes(m)) {
        const f = fileOf.get(r);
        if (!f) throw new Error(`${m.typeName} refers to ${r}, which no module exports`);
        if (f !== s.file) imports.add(f);
      }
    }
    const out = [
      "// Generated at build time from the installed SDK package; do not edit.",
      'syntax = "proto2";',
      `package ${s.pkg};`,
      "option optimize_for = LITE_RUNTIME;",
      ...[...imports].sort().map((i) => `import "${i}";`),
      "",
    ];
    for (const t of top) {
      if (t.fields) emitMessage(t, children, "", out);
      else emitEnum(t, "", out);
    }
    fs.writeFileSync(path.join(outDir, s.file), out.join("\n") + "\n");
  }
}

main();
