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
source "$QUORVANE_ROOT/scripts/standin-sql.sh"
# The argument is a parameter of the statement, never a part of its text.
body=$(jq -n --arg who "$1" '{sql: "update public.company_settings s set driver_advances_enabled = true from public.companies c where c.id = s.company_id and (c.id::text = $1 or c.id in (select m.company_id from public.company_members m join auth.users u on u.id = m.user_id where lower(u.email) = lower($1))) returning s.company_id::text as id", params: [$who]}')
answer=$(standin_sql "$body")
if [ "$(jq '.rows | length' <<<"$answer")" = "0" ]; then
  echo "driver advances not turned on: no company $1 (nor a member with that address) on this backend yet" >&2
  exit 1
fi
for id in $(jq -r '.rows[].id' <<<"$answer"); do
  echo "driver advances are on for company $id; start with QUORVANE_ADVANCES_COMPANY_ID=$id scripts/run.sh"
done
