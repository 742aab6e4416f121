// Reads the message and enum types that the SDK package exports from its generated
// JavaScript, file by file; shared by the .proto writer and the schema check.
"use strict";
const fs = require("fs");
const path = require("path");

function isMessageType(v) {
  return typeof v === "function" && typeof v.typeName === "string" && v.fields !== undefined;
}

// Generated enums are plain objects; the runtime keeps their type beside them.
function enumTypeOf(proto2, v) {
  if (!v || typeof v !== "object") return undefined;
  try {
    return proto2.getEnumType(v);
  } catch {
    return undefined;
  }
}

// Returns [{file: "room.proto", pkg, messages: [...], enums: [...]}] in file-name order.
function loadSchema(protoDir) {
  const files = fs.readdirSync(protoDir).filter((f) => f.endsWith("_pb.js")).sort();
  return files.map((f) => {
    const file = path.resolve(protoDir, f);
    const { proto2 } = require(require.resolve("@bufbuild/protobuf", { paths: [protoDir] }));
    const mod = require(file);
    const messages = [];
    const enums = [];
    for (const v of Object.values(mod)) {
      if (isMessageType(v)) messages.push(v);
      else if (enumTypeOf(proto2, v)) enums.push(enumTypeOf(proto2, v));
    }
    const all = [...messages, ...enums];
    if (all.length === 0) throw new Error(`${f}: no message or enum types found`);
    const pkg = all[0].typeName.split(".").slice(0, 2).join(".");
    return { file: f.replace(/_pb\.js$/, ".proto"), pkg, messages, enums };
  });
}

module.exports = { loadSchema };
