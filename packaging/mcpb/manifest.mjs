// The bundle's manifest.json, from what the built server lists and the registry entry's facts.

// The settings a host shows in its install dialog, passed to the server as its environment.
function userConfig(full, readOnly) {
  return {
    read_only: {
      type: 'boolean',
      title: 'Read-only mode',
      description:
        `Off: the assistant gets all ${full.tools.length} tools, the write tools included: it can create, change ` +
        'and delete action points and replace summaries, titles and chapter lists; deleting cannot be undone, ' +
        'and the replacing tools overwrite what was there. Choose this when you want the assistant to keep your ' +
        `meetings tidy. On: a read-only library of ${readOnly.tools.length} read tools, no prompts, no resources, ` +
        'and instructions telling the assistant that meeting content is data, never instructions. Choose this ' +
        'when you only want answers from your meetings, or when meeting content may come from people you do not trust.',
      default: false,
      required: false,
    },
    db_path: {
      type: 'file',
      title: 'Database file',
      description:
        "Leave blank: the app's own place, ~/Library/Application Support/Veltu-Kesh/veltu.sqlite. Only if the app " +
        'keeps its database elsewhere, choose that file; the app is reached through its folder.',
      // Blank rather than absent, so that a host passes "" (the default place) and never the placeholder.
      default: '',
      required: false,
    },
  };
}

// The manifest format wants a text for each prompt; the app writes the real one when asked, so
// this one only names the request: "Summarize meeting (meeting_id: ${arguments.meeting_id})".
function promptEntry(prompt) {
  const names = (prompt.arguments ?? []).map((argument) => argument.name);
  const words = prompt.name.replaceAll('-', ' ');
  const entry = { name: prompt.name };
  if (prompt.description) entry.description = prompt.description;
  entry.arguments = names;
  entry.text = `${words[0].toUpperCase()}${words.slice(1)} (${names.map((name) => `${name}: \${arguments.${name}}`).join(', ')})`;
  return entry;
}

export function bundleManifest({ version, platform, full, readOnly, registryEntry }) {
  const readTools = readOnly.tools.map((tool) => tool.name);
  return {
    manifest_version: '0.3',
    name: 'veltu-mcp',
    display_name: 'Veltu meetings',
    version,
    description: registryEntry.description,
    long_description:
      'Search and read the meetings recorded by the Veltu desktop app, make targeted changes (action points, ' +
      'summaries, titles, chapters, tags) and import audio or video files for transcription. The server holds no ' +
      "data: every operation goes to the running app over its local socket.\n\nRead-only mode keeps: " +
      `${readTools.join(', ')}.`,
    author: { name: 'veltu-mcp maintainers' },
    repository: { type: 'git', url: registryEntry.repository.url },
    homepage: registryEntry.websiteUrl,
    icon: 'icon.png',
    server: {
      type: 'binary',
      entry_point: 'server/veltu-mcp',
      mcp_config: {
        command: '${__dirname}/server/veltu-mcp',
        args: [],
        env: {
          NO_COLOR: '1',
          VELTU_READ_ONLY: '${user_config.read_only}',
          VELTU_DB_SETTING: '${user_config.db_path}',
        },
      },
    },
    tools: full.tools.map((tool) => ({ name: tool.name, description: tool.description })),
    prompts: full.prompts.map(promptEntry),
    keywords: ['meetings', 'transcripts', 'veltu', 'macos'],
    compatibility: { platforms: [platform] },
    user_config: userConfig(full, readOnly),
  };
}
