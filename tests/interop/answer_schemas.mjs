// Holds every answer the server writes to the official MCP JSON Schema of the protocol revision
// in force (tests/data/mcp_schemas): the JSON-RPC envelope, the result type of the method
// answered, and each listed tool's input and output schemas, which must compile. Shared by the
// interop suites, which feed it each client's raw lines, and by check_transcripts.mjs, which
// feeds it the lines the end-to-end tests recorded.
import { readdirSync, readFileSync } from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

import Ajv from 'ajv';
import Ajv2020 from 'ajv/dist/2020.js';
import addFormats from 'ajv-formats';

const schemaDir = fileURLToPath(new URL('../data/mcp_schemas/', import.meta.url));
const revisionFile = /^\d{4}-\d{2}-\d{2}\.json$/;
const draft2020 = 'https://json-schema.org/draft/2020-12/schema';

// Every vendored revision, oldest first (their names sort as their dates).
export const revisions = readdirSync(schemaDir)
  .filter((name) => revisionFile.test(name))
  .map((name) => path.basename(name, '.json'))
  .sort();

// The result type each method answers with; a method not listed is checked as a plain Result.
const resultTypes = {
  initialize: 'InitializeResult',
  ping: 'EmptyResult',
  'logging/setLevel': 'EmptyResult',
  'server/discover': 'DiscoverResult',
  'tools/list': 'ListToolsResult',
  'tools/call': 'CallToolResult',
  'prompts/list': 'ListPromptsResult',
  'prompts/get': 'GetPromptResult',
  'resources/list': 'ListResourcesResult',
  'resources/templates/list': 'ListResourceTemplatesResult',
  'resources/read': 'ReadResourceResult',
  'resources/subscribe': 'EmptyResult',
  'resources/unsubscribe': 'EmptyResult',
  'completion/complete': 'CompleteResult',
};

const protocolVersionKey = 'io.modelcontextprotocol/protocolVersion';

// Strict, but union types ("type": ["string", "null"]) are plain JSON Schema.
function newValidator(dialect) {
  const options = { allErrors: true, allowUnionTypes: true };
  const ajv = dialect === draft2020 ? new Ajv2020(options) : new Ajv(options);
  addFormats(ajv);
  return ajv;
}

// One revision's schema, compiled a definition at a time as answers need them.
class RevisionSchema {
  constructor(name) {
    this.name = name;
    const schema = JSON.parse(readFileSync(path.join(schemaDir, `${name}.json`), 'utf8'));
    this.definitions = schema.definitions ?? schema.$defs;
    this.pointer = schema.definitions ? 'definitions' : '$defs';
    this.ajv = newValidator(schema.$schema);
    this.ajv.addSchema(schema, name);
    // What changed between revisions, read from the definitions rather than listed by hand.
    this.resultEnvelope = this.has('JSONRPCResultResponse') ? 'JSONRPCResultResponse' : 'JSONRPCResponse';
    this.errorEnvelope = this.has('JSONRPCErrorResponse') ? 'JSONRPCErrorResponse' : 'JSONRPCError';
    this.errorsNeedAnId = this.definitions[this.errorEnvelope].required.includes('id');
    this.hasInitialize = this.has('InitializeResult');
  }

  has(definition) {
    return Object.hasOwn(this.definitions, definition);
  }

  // ajv's complaints about `value` (called `name` in them) as `definition`, as one text; empty
  // when it fits.
  check(definition, value, name = 'answer') {
    const validate = this.ajv.getSchema(`${this.name}#/${this.pointer}/${definition}`);
    if (validate(value)) return '';
    return `${this.name} ${definition}: ${this.ajv.errorsText(validate.errors, { dataVar: name })}`;
  }
}

const loaded = new Map();
function revisionSchema(name) {
  if (!loaded.has(name)) loaded.set(name, new RevisionSchema(name));
  return loaded.get(name);
}

// The schema of a negotiated revision: its own when vendored, else the newest vendored one that
// does not sort after it (the oldest for a name before every revision, such as an echoed "1.0").
function schemaFor(version) {
  const known = typeof version === 'string' ? revisions.filter((name) => name <= version) : [];
  return revisionSchema(known.at(-1) ?? revisions[0]);
}

// The schema of a request that names its revision in its metadata: that one, or the newest when
// the name is none of them (the server answers such a request by the newest revision's rules).
function requestedSchema(version) {
  return revisionSchema(revisions.includes(version) ? version : revisions.at(-1));
}

// The newest revision that an initialize request negotiates: in force before any is answered.
function newestInitializeRevision() {
  const name = revisions.findLast((revision) => revisionSchema(revision).hasInitialize);
  return revisionSchema(name);
}

// A tool's input or output schema must compile as the JSON Schema its dialect says (2020-12
// when it names none, as MCP says).
const toolSchemaDialects = [draft2020, 'http://json-schema.org/draft-07/schema#'];
const toolSchemaValidators = new Map();
function toolSchemaProblem(schema) {
  const dialect = schema?.$schema ?? draft2020;
  if (!toolSchemaDialects.includes(dialect)) return `names a dialect this check does not know: ${dialect}`;
  if (!toolSchemaValidators.has(dialect)) toolSchemaValidators.set(dialect, newValidator(dialect));
  try {
    toolSchemaValidators.get(dialect).compile(schema);
    return '';
  } catch (error) {
    return `does not compile: ${error.message}`;
  }
}

function toolSchemaProblems(result) {
  const problems = [];
  for (const tool of Array.isArray(result?.tools) ? result.tools : []) {
    for (const member of ['inputSchema', 'outputSchema']) {
      if (member === 'outputSchema' && tool.outputSchema === undefined) continue;
      const problem = toolSchemaProblem(tool[member]);
      if (problem) problems.push(`tool ${JSON.stringify(tool.name)} ${member} ${problem}`);
    }
  }
  return problems;
}

function parsed(line) {
  try {
    return JSON.parse(line);
  } catch {
    return undefined;
  }
}

const isObject = (value) => value !== null && typeof value === 'object' && !Array.isArray(value);
const idKey = (id) => JSON.stringify(id);
const isReadableId = (id) => typeof id === 'string' || typeof id === 'number';

// What one server process was sent and answered, in the order seen. Answers are matched to
// requests by id; a line whose id cannot be read gets an answer that names none.
export class Conversation {
  constructor() {
    this.pending = new Map(); // id -> requests not yet answered, oldest first
    this.negotiated = undefined; // the session's revision, from its first initialize answer
    this.requests = 0; // requests sent, each awaiting an answer
  }

  clientLine(line) {
    const message = parsed(line);
    if (!isObject(message) || typeof message.method !== 'string' || !isReadableId(message.id)) return;
    this.requests += 1;
    const key = idKey(message.id);
    if (!this.pending.has(key)) this.pending.set(key, []);
    this.pending.get(key).push(message);
  }

  // One line the server wrote: its kind ('answer' to a request, 'unreadable' for an answer to a
  // line whose id could not be read, 'message' for anything the server sends unasked), the
  // revision it was held to, and its problems, each as one text.
  serverLine(line) {
    const message = parsed(line);
    if (message === undefined) return { kind: 'answer', revision: 'none', problems: ['not JSON'] };
    if (isObject(message) && 'method' in message) {
      const schema = this.#sessionSchema();
      return found('message', schema, schema.check('JSONRPCMessage', message));
    }
    const request = this.#takeRequest(message);
    const schema = this.#schemaOf(request, message);
    if (!isObject(message) || !('error' in message)) return this.#resultProblems(schema, request, message);
    if (request === undefined && (message.id === null || !('id' in message))) {
      return this.#unreadableLineProblems(schema, message);
    }
    return found('answer', schema, schema.check(schema.errorEnvelope, message));
  }

  #takeRequest(message) {
    if (!isObject(message) || !('id' in message)) return undefined;
    return this.pending.get(idKey(message.id))?.shift();
  }

  #sessionSchema() {
    return this.negotiated === undefined ? newestInitializeRevision() : schemaFor(this.negotiated);
  }

  // A request that names its revision in its own metadata is served by it; an initialize
  // answer by the revision it gives; anything else by the session's.
  #schemaOf(request, message) {
    const meta = isObject(request?.params) ? request.params._meta : undefined;
    if (isObject(meta) && protocolVersionKey in meta) return requestedSchema(meta[protocolVersionKey]);
    const version = message?.result?.protocolVersion;
    if (request?.method === 'initialize' && typeof version === 'string') {
      this.negotiated ??= version;
      return schemaFor(version);
    }
    return this.#sessionSchema();
  }

  #resultProblems(schema, request, message) {
    const envelope = schema.check(schema.resultEnvelope, message);
    if (envelope) return found('answer', schema, envelope);
    if (request === undefined) {
      return found('answer', schema, `answers id ${idKey(message.id)}, which no request awaits`);
    }
    const type = resultTypes[request.method] ?? 'Result';
    if (!schema.has(type)) {
      return found('answer', schema, `${schema.name} has no ${request.method}, yet it was answered`);
    }
    const tools = request.method === 'tools/list' ? toolSchemaProblems(message.result) : [];
    return found('answer', schema, schema.check(type, message.result, 'answer.result'), ...tools);
  }

  // Revisions whose error answers must carry an id cannot hold an answer to a line whose id is
  // unreadable: JSON-RPC 2.0 gives it "id": null there, and the rest of the envelope must fit.
  // Revisions that let the id out want it left out.
  #unreadableLineProblems(schema, message) {
    if (!schema.errorsNeedAnId) return found('unreadable', schema, schema.check(schema.errorEnvelope, message));
    if (message.id !== null) {
      return found('unreadable', schema, `${schema.name}: the answer to an unreadable line needs "id": null`);
    }
    return found('unreadable', schema, schema.check(schema.errorEnvelope, { ...message, id: 0 }));
  }
}

function found(kind, schema, ...texts) {
  return { kind, revision: schema.name, problems: texts.filter((text) => text) };
}

// Splits a byte stream into lines, for the taps on a child's standard output.
export class LineSplitter {
  constructor(onLine) {
    this.onLine = onLine;
    this.partial = Buffer.alloc(0);
  }

  push(chunk) {
    let bytes = Buffer.concat([this.partial, chunk]);
    for (let end = bytes.indexOf(0x0a); end >= 0; end = bytes.indexOf(0x0a)) {
      this.onLine(bytes.subarray(0, end).toString('utf8'));
      bytes = bytes.subarray(end + 1);
    }
    this.partial = bytes;
  }
}
