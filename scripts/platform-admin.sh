#!/usr/bin/env bash
# Makes a registered user a platform administrator of the running local backend (the list only
# the service role writes), so that the user can review companies' VAT claims in the settings:
#   scripts/platform-admin.sh <address>
set -euo pipefail
source "$(dirname "$0")/env.sh"

if [ $# -ne 1 ]; then
  echo "usage: $0 <address>" >&2
  exit 2
fi
data="${QUORVANE_BACKEND_DATA:-$QUORVANE_RUN_BUILD_DIR/backend-data}"
if [ ! -s "$data/client.env" ] || [ ! -s "$data/config.json" ]; then
  echo "no local backend data in $data: start the application with scripts/run.sh first" >&2
  exit 1
fi
# shellcheck disable=SC1091
source "$data/client.env"
key=$(jq -r .service_key "$data/config.json")
body=$(jq -n --arg email "$1" '{sql: "insert into public.platform_admins (user_id) select id from auth.users where lower(email) = lower($1) on conflict do nothing returning user_id", params: [$email]}')
answer=$(curl -fsS -H "apikey: $key" -H "Authorization: Bearer $key" -H "Content-Type: application/json" \
  --data "$body" "$QUORVANE_BACKEND_URL/_standin/sql") || {
  echo "the local backend at $QUORVANE_BACKEND_URL did not answer: is scripts/run.sh running?" >&2
  exit 1
}
if [ "$(jq '.rows | length' <<<"$answer")" = "0" ]; then
  echo "no new platform administrator: $1 is not registered, or is one already" >&2
  exit 1
fi
echo "$1 is a platform administrator"
