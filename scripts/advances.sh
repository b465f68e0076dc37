#!/usr/bin/env bash
# Turns driver advances on, on the running local backend, for one company, and prints the company's
# id, the value of QUORVANE_ADVANCES_COMPANY_ID that shows the Advances entry for it:
#   scripts/advances.sh <company id, or the address of one of its members>
# scripts/run.sh runs it by itself when QUORVANE_ADVANCES_COMPANY_ID is set, so that the one
# setting opens both the application's entry and the company's advances on the server.
set -euo pipefail
source "$(dirname "$0")/env.sh"

if [ $# -ne 1 ] || [ -z "$1" ]; then
  echo "usage: $0 <company id | member address>" >&2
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
# The argument is a parameter of the statement, never a part of its text.
body=$(jq -n --arg who "$1" '{sql: "update public.company_settings s set driver_advances_enabled = true from public.companies c where c.id = s.company_id and (c.id::text = $1 or c.id in (select m.company_id from public.company_members m join auth.users u on u.id = m.user_id where lower(u.email) = lower($1))) returning s.company_id::text as id", params: [$who]}')
answer=$(curl -fsS -H "apikey: $key" -H "Authorization: Bearer $key" -H "Content-Type: application/json" \
  --data "$body" "$QUORVANE_BACKEND_URL/_standin/sql") || {
  echo "the local backend at $QUORVANE_BACKEND_URL did not answer: is scripts/run.sh running?" >&2
  exit 1
}
if [ "$(jq '.rows | length' <<<"$answer")" = "0" ]; then
  echo "driver advances not turned on: no company $1 (nor a member with that address) on this backend yet" >&2
  exit 1
fi
for id in $(jq -r '.rows[].id' <<<"$answer"); do
  echo "driver advances are on for company $id; start with QUORVANE_ADVANCES_COMPANY_ID=$id scripts/run.sh"
done
