// Checks that the descriptor set protoc built from our .proto files describes exactly the
// types the SDK package exports: every field's number, name, kind, type, label and oneof,
// every enum value. Usage: node check-schema.js <package proto dir> <descriptor set file>
"use strict";
const fs = require("fs");
const { loadSchema } = require("./schema-walk");

function fieldKey(f) {
  const type = (kind, T) => (kind === "scalar" ? `s${T}` : `${kind}:${T.typeName}`);
  const parts = [f.no, f.name, f.kind];
  if (f.kind === "map") parts.push(`K${f.K}`, type(f.V.kind, f.V.T));
  else parts.push(type(f.kind, f.T), f.repeated ? "rep" : "", f.req ? "req" : "", f.packed ? "packed" : "");
  parts.push(f.oneof ? `oneof:${f.oneof.name}` : "");
  return parts.join("|");
}

function main() {
  const [protoDir, descFile] = process.argv.slice(2);
  const pb = require(require.resolve("@bufbuild/protobuf", { paths: [protoDir] }));
  const set = pb.createDescriptorSet(fs.readFileSync(descFile));
  const registry = pb.createRegistryFromDescriptors(set);
  const problems = [];
  let messages = 0;
  let enums = 0;
  for (const s of loadSchema(protoDir)) {
    for (const m of s.messages) {
      messages++;
      const ours = registry.findMessage(m.typeName);
      if (!ours) {
        problems.push(`${m.typeName}: missing`);
        continue;
      }
      const want = m.fields.list().map(fieldKey).join("\n");
      const got = ours.fields.list().map(fieldKey).join("\n");
      if (want !== got) problems.push(`${m.typeName}: fields differ\n  package:\n${want}\n  built:\n${got}`);
    }
    for (const e of s.enums) {
      enums++;
      const ours = registry.findEnum(e.typeName);
      const key = (t) => t.values.map((v) => `${v.no}=${v.name}`).join(",");
      if (!ours) problems.push(`${e.typeName}: missing`);
      else if (key(ours) !== key(e)) problems.push(`${e.typeName}: values differ`);
    }
  }
  if (problems.length) {
    console.error(`LiveKit schema check failed:\n${problems.join("\n")}`);
    process.exit(1);
  }
  console.log(`LiveKit schema matches the package: ${messages} messages, ${enums} enums`);
}

main();
