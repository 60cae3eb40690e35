#!/usr/bin/env bash
# The LV2 bundle's metadata as a host reads it (lilv's lv2info): every preset has a name, and the
# maintainer's mailbox is the contact address of the build.
set -uo pipefail
. "$(dirname "$0")/lib.sh"

contact=${1:?usage: lv2_metadata.sh <contact address>}
[ -f "$VESK_LV2_DIR/manifest.ttl" ] || vesk_fail "no LV2 bundle at $VESK_LV2_DIR"
command -v lv2info >/dev/null || vesk_fail "lv2info (lilv-utils) is needed"

# lilv wants an absolute search path.
bundle=$(cd "$VESK_LV2_DIR" && pwd)
uri=$(vesk_lv2_uri "$bundle") || vesk_fail "no plug-in URI in the manifest"

info=$(LV2_PATH="$(dirname "$bundle")" lv2info "$uri" 2>&1) || vesk_fail "lv2info failed: $info"

# The names under "Presets:", up to the blank line that ends the list.
presets=$(printf '%s\n' "$info" | awk '/^\tPresets:/ { on = 1; sub (/^\tPresets:[ ]*/, ""); if ($0 != "") print; next }
                                        on && /^[ \t]*$/ { exit }
                                        on { sub (/^[ \t]+/, ""); print }')
[ "$presets" = "Current Settings" ] || vesk_fail "presets listed: [$presets], expected one named Current Settings"
if grep -q 'rdfs:label ""' "$bundle/manifest.ttl"; then
    vesk_fail "the manifest holds a preset with an empty name"
fi

email=$(printf '%s\n' "$info" | sed -n 's/^\tAuthor Email:[ ]*//p')
[ "$email" = "mailto:$contact" ] || vesk_fail "maintainer mailbox [$email], expected mailto:$contact"

echo "ok: LV2 metadata (preset \"$presets\", maintainer $email)"
