#!/usr/bin/env bash
# quillory-invoke answers one line per request against the data folder of its environment.
set -euo pipefail
tool="$1"
data="$(mktemp -d)"
trap 'rm -rf "$data"' EXIT

output="$(printf '%s\n' \
  '{"cmd":"create_project","args":{"payload":{"name":"  Case one  "}}}' \
  '{"cmd":"list_projects"}' \
  '{"cmd":"set_app_preference","args":{"key":"theme","value":"dark"}}' \
  '{"cmd":"get_app_preference","args":{"key":"theme"}}' \
  '{"cmd":"no_such_command","args":{}}' \
  '{"cmd":"delete_node","args":{"id":7.0}}' \
  | XDG_DATA_HOME="$data" "$tool")"

expect_line() {
  local number="$1" pattern="$2"
  local line
  line="$(sed -n "${number}p" <<<"$output")"
  if ! grep -qE -- "$pattern" <<<"$line"; then
    echo "line $number: expected /$pattern/, got: $line" >&2
    exit 1
  fi
}

[ "$(wc -l <<<"$output")" -eq 6 ] || { echo "expected 6 answers, got: $output" >&2; exit 1; }
expect_line 1 '^\{"ok":\{"id":1,"name":"Case one","description":null,'
expect_line 2 '^\{"ok":\[\{"id":1,"name":"Case one",.*"zoom":0\.7,"pan":\{"x":0\.0,"y":0\.0\},"gridVisible":true\}\]\}$'
expect_line 3 '^\{"ok":null\}$'
expect_line 4 '^\{"ok":"dark"\}$'
expect_line 5 '^\{"err":"Command no_such_command not found"\}$'
expect_line 6 '^\{"err":"invalid args `id` for command `delete_node`: invalid type: floating point `7\.0`, expected i64"\}$'
[ -f "$data/Quillory/Quillory/data/quillory.db" ] || { echo "database not in the data folder" >&2; exit 1; }
echo "quillory-invoke answers as expected"
